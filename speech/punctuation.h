// How much punctuation is named: four levels, one for reading (the line editor's readings, screen
// review, programs that speak a text) and one for the echo of typing. A sign that is not named
// still makes the pause it makes after it; a lone sign asked for by itself is always named.
#pragma once
#include <cstdint>
#include <string>

enum class PunctuationLevel { None, Some, Most, All };

struct PunctuationState {
    PunctuationLevel reading = PunctuationLevel::All;  // every sign, as speech always did
    PunctuationLevel typing = PunctuationLevel::All;
};
// Owned by this module for the whole process.
PunctuationState& PunctuationSettings();

// A printable byte that is neither a letter, a digit nor a blank.
bool IsSign(std::uint8_t c);
// Whether the level names the sign; bytes that are no sign are always said.
bool SignNamed(std::uint8_t c, PunctuationLevel level);
// The level's word, as spoken and as written in KELMAR.INI (upper case there): "nenhuma",
// "alguma", "maioria", "toda".
const char* PunctuationLevelWord(PunctuationLevel level);
// From a KELMAR.INI value (the word in any case, or 0 to 3); false when it is neither.
bool PunctuationLevelFromWord(const std::string& word, PunctuationLevel& level);
PunctuationLevel NextPunctuationLevel(PunctuationLevel level);
// The text an external voice gets at the reading level: every sign the level does not name
// becomes a blank, except the marks that shape a sentence (. , ; : ! ?), which voices do not
// name but pause on.
std::string TextForVoiceAtLevel(const std::string& text, PunctuationLevel level);
