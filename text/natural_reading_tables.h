// The tables of natural reading: units, currencies, abbreviations, month names, the words after
// which a Roman numeral is a number. Windows-1252 strings.
#pragma once
#include <span>
#include <string_view>

namespace ptbr {

struct UnitName {
    std::string_view written;  // as it follows a number: "km", "km/h", "°C"
    std::string_view singular;
    std::string_view plural;
    bool feminine;  // the number before it agrees (duas toneladas)
};
std::span<const UnitName> UnitNames();

struct AbbreviationName {
    std::string_view written;  // with its points and inner blanks: "p. ex."
    std::string_view said;
};
std::span<const AbbreviationName> AbbreviationNames();

// "janeiro" for 1 ... "dezembro" for 12; empty outside.
std::string_view MonthName(int month);

// Nouns after which a Roman numeral is a number: "século XXI", "capítulo IV".
// Feminine ones make the ordinal feminine (parte II: segunda).
struct RomanContext {
    std::string_view word;  // lower case
    bool feminine;
};
std::span<const RomanContext> RomanContexts();

// Letter names for spelling, indexed by the letter a..z.
std::string_view LetterName(unsigned char lowerLetter);

// Nouns that do not follow the endings the gender guess goes by.
std::span<const std::string_view> FeminineNouns();
std::span<const std::string_view> MasculineNounsInA();
// Words ending like feminine nouns that are no nouns: articles, pronouns, verbs that follow a
// year ("em 2020 as pessoas", "em 1990 era").
std::span<const std::string_view> NotNouns();

}  // namespace ptbr
