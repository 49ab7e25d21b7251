// How much punctuation is named: four levels, one for reading (the line editor's readings, screen
// review, programs that speak a text) and one for the echo of typing. A sign that is not named
// still makes the pause it makes after it; a lone sign asked for by itself is always named.
// Until the user picks a reading level (KELMAR.INI or the key), each voice reads signs its own
// way: the diphone voice sounds every sign's recording, an external voice gets them as written.
#pragma once
#include <cstdint>
#include <string>

#include "text/sign_names.h"

using PunctuationLevel = SignLevel;

struct PunctuationState {
    PunctuationLevel reading = PunctuationLevel::All;  // what the key cycles from when unchosen
    bool readingChosen = false;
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
// The text an external voice gets at a reading level the user picked: each sign the level names
// is replaced by its Portuguese name (the same words the diphone voice's recordings say), every
// other sign by a blank, except the marks that shape a sentence (. , ; : ! ?), which stay for
// the voice to pause on. A hyphen inside a word stays silent, and a run of one sign is named four
// times at most, as in the diphone voice.
std::string TextForVoiceAtLevel(const std::string& text, PunctuationLevel level);

// The reading level in the speech services: with none chosen, every sign sounded and the text
// as it stands; a lone sign named at every level.
bool SignSoundedAtReadingLevel(std::uint8_t c);
std::string TextForVoiceAtReadingLevel(const std::string& text, bool loneSign);
