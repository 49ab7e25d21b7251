// What typing echoes: each character, each word when it ends, both, or nothing. F4 of the line
// editor still turns the whole echo off and on (EchoTyping); the mode says what an echo that is
// on says. Signs are echoed as far as the typing punctuation level names them.
#pragma once
#include <cstdint>
#include <string>

enum class EchoMode { Characters, Words, Both, None };

struct TypingEchoState {
    EchoMode mode = EchoMode::Characters;  // as typing always echoed
};
// Owned by this module for the whole process.
TypingEchoState& TypingEcho();

// The mode's word, as spoken and as written in KELMAR.INI (upper case there): "caracteres",
// "palavras", "ambos", "nenhum".
const char* EchoModeWord(EchoMode mode);
// From a KELMAR.INI value (the word in any case, or 0 to 3); false when it is neither.
bool EchoModeFromWord(const std::string& word, EchoMode& mode);
EchoMode NextEchoMode(EchoMode mode);

// A letter or digit: what words are made of.
bool IsWordByte(std::uint8_t c);
// The echo of a typed character `c`; `wordBefore` is the run of letters and digits that ends
// where it was typed, which a blank or sign ends.
void EchoTypedCharacter(std::uint8_t c, const std::string& wordBefore);
// Enter ends the word before the cursor too.
void EchoLineEnd(const std::string& wordBefore);
