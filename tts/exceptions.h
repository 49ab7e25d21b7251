// Module uttsExcessoes: the exception dictionary, whole words replaced by another written form
// before the letter rules run.
//
// A line reads  WORD=ALIAS|comment ; the whole line is upper-cased and nothing is trimmed, so
// blanks around "=" belong to the word and the alias.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace tts {

inline constexpr std::size_t kExceptionCapacity = 15000;
inline constexpr std::size_t kExceptionLineLength = 255;

struct palavra_alias {
    std::string Word;   // upper case
    std::string Alias;  // transcribed in the word's place
};

struct ExceptionTable {
    std::vector<palavra_alias> entries;  // sorted by Word in byte order once loaded
};

const ExceptionTable& Exceptions();
void ClearExceptions();
// Replaces the table with the lines of a file (at most kExceptionCapacity entries); false when
// the file cannot be read.
bool LoadExceptions(const std::string& path);
// Sorts entries by Word in byte order (quicksort around the middle element).
void SortExceptions(std::vector<palavra_alias>& entries);
// Replaces an upper-case word by its alias; a word ending in S or M that is not found is tried
// again without those letters, which are then put back after the alias (CASAS: CASA + S).
void ApplyExceptions(std::string& word);

// Empties the exception table, then loads the rules and, if they loaded, the exceptions.
bool LoadLexicon(const std::string& rulesPath, const std::string& exceptionsPath);

}  // namespace tts
