// Module uttsPreproc: turns one utterance into plain speakable Portuguese words. Numbers become
// number words, abbreviations of the abbreviation file are expanded, vowelless runs of letters
// are spelled, and characters that are not letters, digits or kept punctuation are named.
// Text is Windows-1252 bytes; positions are 0-based.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tts {

// The abbreviation table holds at most this many entries; later lines of a longer file are
// ignored.
inline constexpr std::size_t kAbbreviationCapacity = 2000;
// Expansions are cut to this many characters.
inline constexpr std::size_t kExpansionLength = 999;

struct Abbreviation {
    std::string key;        // trimmed, ANSI upper case; empty for a line without "="
    std::string expansion;  // trimmed, as written
};

struct PreprocState {
    std::vector<Abbreviation> abbreviations;
};

const PreprocState& PreprocModule();

// Refills the table from a file; false (table emptied) when the file cannot be read.
bool LoadAbbreviations(const std::string& path);
std::string FindAbbreviation(std::string_view word);

std::string CharacterName(unsigned char code);

// Words of a non-negative integer below 10^15.
std::string CardinalText(std::int64_t value);
enum class Gender { Masculine, Feminine };
std::string OrdinalText(Gender gender, std::int64_t value);
// Words of one group of three digit characters ("000" to "999").
std::string GroupText(std::string_view digits);

// Reading steps of NormaliseText: each starts at `pos` (a digit, a word letter) and moves it
// past what it read.
std::string ReadNumberToken(std::string_view text, std::size_t& pos);
std::string ReadWordToken(std::string_view text, std::size_t& pos);

std::string NormaliseText(std::string_view text);

}  // namespace tts
