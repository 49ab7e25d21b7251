// Byte-level helpers for the Windows-1252 text of the TTS front end: ANSI case mapping (accented
// letters included, as the platform's own upper-casing does), trimming, whole-file line reading.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tts {

unsigned char AnsiUpper(unsigned char c);
unsigned char AnsiLower(unsigned char c);
std::string AnsiUpperCase(std::string_view text);
std::string AnsiLowerCase(std::string_view text);

// Removes every character up to and including the blank (control characters too) at both ends.
std::string Trim(std::string_view text);

// <0, 0, >0 as the two texts compare after ANSI upper-casing, byte by byte.
int CompareIgnoringCase(std::string_view a, std::string_view b);

// A decimal integer with an optional sign and nothing else around it; false for anything else
// and for values outside 32 bits.
bool ParseInteger(std::string_view text, int& value);

// Reads a text file through the platform layer into lines. Lines end at LF, CR LF or a lone CR.
// False when the file cannot be opened or read.
bool ReadTextLines(const std::string& path, std::vector<std::string>& lines);

}  // namespace tts
