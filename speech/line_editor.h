// The spoken line editor: how a program asks the user for a line of text. Every key is heard:
// typed characters are echoed, moves sound the character passed over, word moves click,
// deletions say what went, impossible moves beep, and function keys speak the word, the line,
// the time or the date. Keys the editor has no use for end editing and go back to the caller.
#pragma once
#include <cstdint>
#include <string>

// Returns the code of the key that ended editing (the second code for 0-n keys).
std::uint8_t EditSpokenLine(std::string& text, int column, int row, int maxLength);
// Empty text on Esc; always ends with a line end on the console.
void ReadSpokenLine(std::string& text);
