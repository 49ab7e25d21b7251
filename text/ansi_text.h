// Byte-level helpers for the Windows-1252 text of the TTS front end: ANSI case mapping (accented
// letters included, as the platform's own upper-casing does), trimming, whole-file line reading.
#pragma once
#include <array>
#include <string>
#include <string_view>
#include <vector>

namespace ptbr {

namespace detail {

constexpr unsigned char AnsiUpperOf(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    // à..þ map 32 lower, except the division sign, which is not a letter.
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
        case 0x9A:
            return 0x8A;  // š
        case 0x9C:
            return 0x8C;  // œ
        case 0x9E:
            return 0x8E;  // ž
        case 0xFF:
            return 0x9F;  // ÿ
        default:
            return c;
    }
}

// Looked up for every letter the front end compares or upper-cases.
inline constexpr std::array<unsigned char, 256> kAnsiUpper = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 256; ++c) table[c] = AnsiUpperOf(static_cast<unsigned char>(c));
    return table;
}();

}  // namespace detail

inline unsigned char AnsiUpper(unsigned char c) {
    return detail::kAnsiUpper[c];
}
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

}  // namespace ptbr
