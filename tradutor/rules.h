// Letter-to-sound rules of the diphone synthesizer: text to phoneme string.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

std::string TextToPhonemes(const std::string& text);
bool LoadSoundRules(const std::string& fileName);
bool LoadWordExceptions(const std::string& fileName);
void FreeSoundRules();

// The same loaders on an open file (the file stays open; the caller closes it). The rule reader
// resets the unit first, as LoadSoundRules does.
void ReadSoundRules(std::FILE* file);
void ReadWordExceptions(std::FILE* file);

// ---- the stages of TextToPhonemes, in the order it runs them ----

// The word buffer holds at most this many characters; a longer run of letters is taken as
// several words.
constexpr std::size_t kMaxRuleWordLength = 255;

struct RuleWord {
    std::string letters;    // lowercase; a vowel marked as stressed is uppercase
    int vowelCount = 0;     // vowels of the word as it was cut from the text
    bool accented = false;  // the word carried a written accent mark
};

// Folds accented letters to a letter plus a mark character and turns w and y next to a letter
// into u and i.
std::string TransliterateText(const std::string& text);
// Takes the word at cursor (0-based, advanced past it); false at the end of the text.
bool NextWord(const std::string& text, std::size_t& cursor, RuleWord& word);
void ApplyWordException(RuleWord& word);
void MarkStress(RuleWord& word);
bool IsSpelledWord(const RuleWord& word);
void SpellWord(const RuleWord& word, std::string& out);
void ApplySoundRules(const RuleWord& word, std::string& out);

void StartKmInterUnit();
