// The character classes of the Portuguese front end, as sets of Windows-1252 bytes.
#pragma once
#include <array>
#include <string_view>

namespace ptbr {

class CharSet {
public:
    constexpr explicit CharSet(std::string_view members) {
        for (char c : members) in_[static_cast<unsigned char>(c)] = true;
    }
    constexpr bool Has(unsigned char c) const { return in_[c]; }
    constexpr bool Has(char c) const { return in_[static_cast<unsigned char>(c)]; }

private:
    std::array<bool, 256> in_{};
};

// Letters that make words: ASCII and the accented letters of Portuguese (and Ñ, Ì, Ù).
inline constexpr CharSet kWordLetters{
    "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
    "\xC0\xC1\xC2\xC3\xC7\xC9\xCA\xCC\xCD\xD1\xD3\xD4\xD5\xD9\xDA\xDC"
    "\xE0\xE1\xE2\xE3\xE7\xE9\xEA\xEC\xED\xF1\xF3\xF4\xF5\xF9\xFA\xFC"};
inline constexpr CharSet kConsonants{"BCDFGHJKLMNPQRSTVWXYZbcdfghjklmnpqrstvwxyz\xC7\xD1\xE7\xF1"};
inline constexpr CharSet kVowels{
    "AEIOUaeiou\xC0\xC1\xC2\xC3\xC9\xCA\xCC\xCD\xD3\xD4\xD5\xD9\xDA\xDC"
    "\xE0\xE1\xE2\xE3\xE9\xEA\xEC\xED\xF3\xF4\xF5\xF9\xFA\xFC"};
// Punctuation that normalisation keeps as it is, and that makes a token a pause.
inline constexpr CharSet kPunctuation{" !(),.:;?"};

}  // namespace ptbr
