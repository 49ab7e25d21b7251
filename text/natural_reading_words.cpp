// Natural reading: number words in both genders, the gender of a noun, Roman numerals and
// acronyms.
#include <algorithm>
#include <array>
#include <sstream>
#include <string>
#include <vector>

#include "text/ansi_text.h"
#include "text/char_classes.h"
#include "text/natural_reading.h"
#include "text/natural_reading_scan.h"
#include "text/natural_reading_tables.h"
#include "text/word_tables.h"

namespace ptbr {
namespace {

// Splits on any run of whitespace, as stream extraction does; empty or blank text gives an empty
// vector.
std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

bool EndsWith(std::string_view word, std::string_view ending) {
    return word.size() >= ending.size() && word.substr(word.size() - ending.size()) == ending;
}

// Matches the words of the millions, billions and trillions scales, singular and plural alike, by
// their plain-letter prefixes.
bool IsScaleAboveThousand(const std::string& word) {
    return word.starts_with("milh") || word.starts_with("bilh") || word.starts_with("trilh");
}

// um -> uma, dois -> duas, duzentos -> duzentas.
std::string FeminineNumberWord(const std::string& word) {
    // Only one, two and the hundreds in -entos change, and the rest pass through, cento and mil
    // among them. The hundreds drop their last two letters and take as, so quinhentos becomes
    // quinhentas.
    if (word == "um") return "uma";
    if (word == "dois") return "duas";
    if (EndsWith(word, "entos")) return word.substr(0, word.size() - 2) + "as";
    return word;
}

bool InList(std::span<const std::string_view> list, std::string_view word) {
    return std::find(list.begin(), list.end(), word) != list.end();
}

// The endings of Portuguese nouns that are feminine but for a few listed ones.
constexpr std::array<std::string_view, 12> kFeminineEndings{"a",
                                                            "as",
                                                            "\xE7\xE3o",
                                                            "\xE7\xF5"
                                                            "es",
                                                            "s\xE3o",
                                                            "s\xF5"
                                                            "es",
                                                            "dade",
                                                            "dades",
                                                            "gem",
                                                            "gens",
                                                            "ise",
                                                            "ises"};

// Gives the values of the seven capital Roman digits. A 0 marks any other byte, lower-case letters
// included, and makes IsRomanNumeral reject the word.
int RomanDigit(unsigned char c) {
    switch (c) {
        case 'I':
            return 1;
        case 'V':
            return 5;
        case 'X':
            return 10;
        case 'L':
            return 50;
        case 'C':
            return 100;
        case 'D':
            return 500;
        case 'M':
            return 1000;
        default:
            return 0;
    }
}

bool IsVowel(unsigned char c) {
    return kVowels.Has(c);
}

// Consonant pairs that begin a Portuguese syllable.
bool IsOnsetPair(unsigned char a, unsigned char b) {
    // The last three pairs are digraphs for one consonant sound, so they open a syllable as well.
    static constexpr std::array<std::string_view, 16> kPairs{"bl", "br", "cl", "cr", "dr", "fl",
                                                             "fr", "gl", "gr", "pl", "pr", "tr",
                                                             "vr", "ch", "lh", "nh"};
    std::string pair{static_cast<char>(a), static_cast<char>(b)};
    return std::find(kPairs.begin(), kPairs.end(), pair) != kPairs.end();
}

// Consonants that may close a syllable.
bool IsCoda(unsigned char c) {
    return c == 's' || c == 'r' || c == 'l' || c == 'm' || c == 'n' || c == 'x' || c == 'z';
}

// Judges a consonant run by where it stands. At the end only a single coda other than x passes. At
// the start, one consonant or an onset pair passes. Inside a word, one consonant, a coda followed
// by any consonant, an onset pair, or a coda plus an onset pair (as ntr in centro) passes. The end
// is tested before the start, so a word with no vowel is judged as an ending. An empty run, as
// before a leading vowel, passes.
bool ClusterIsSayable(std::string_view run, bool atStart, bool atEnd) {
    auto c = [&](std::size_t i) { return static_cast<unsigned char>(run[i]); };
    if (run.empty()) return true;
    if (atEnd) return run.size() == 1 && IsCoda(c(0)) && c(0) != 'x';
    if (atStart) return run.size() == 1 || (run.size() == 2 && IsOnsetPair(c(0), c(1)));
    if (run.size() == 1) return true;
    if (run.size() == 2) return IsCoda(c(0)) || IsOnsetPair(c(0), c(1));
    return run.size() == 3 && IsCoda(c(0)) && IsOnsetPair(c(1), c(2));
}

}  // namespace

// Starts from the masculine cardinal; for the feminine it changes only the words after the last
// scale word above a thousand. For 2200000 the words are dois, the millions word, duzentos and
// mil, so from becomes 2: duzentos turns into duzentas and dois stays.
std::string NumberWords(long long value, bool feminine) {
    std::vector<std::string> words = SplitWords(CardinalText(value));
    if (!feminine) return JoinWords(words);
    // Only the thousands and the units agree: duzentas mil casas, but dois milhões de casas.
    std::size_t from = 0;
    for (std::size_t i = 0; i < words.size(); ++i)
        if (IsScaleAboveThousand(words[i])) from = i + 1;
    for (std::size_t i = from; i < words.size(); ++i) words[i] = FeminineNumberWord(words[i]);
    return JoinWords(words);
}

// Lower-cases first, so the lists and endings match any capitalization. The lists come before the
// endings and in this order: a word listed as no noun is never feminine, a listed feminine noun
// needs no matching ending, and a listed masculine noun ending in a escapes the a ending.
bool IsFeminineNoun(std::string_view word) {
    std::string lower = AnsiLowerCase(word);
    if (InList(NotNouns(), lower)) return false;
    if (InList(FeminineNouns(), lower)) return true;
    if (InList(MasculineNounsInA(), lower)) return false;
    return std::any_of(kFeminineEndings.begin(), kFeminineEndings.end(),
                       [&](std::string_view e) { return EndsWith(lower, e); });
}

// Sums the digits with the subtractive rule, where a digit smaller than the next counts negative.
// It then accepts the word only if writing the sum back out gives the same letters. XIV: +10, -1,
// +5 = 14, which writes as XIV. The 15-byte cap is the length of MMMDCCCLXXXVIII, the longest
// canonical numeral below 4000. value is written only on success.
bool IsRomanNumeral(std::string_view word, int& value) {
    if (word.empty() || word.size() > 15) return false;
    int total = 0;
    for (std::size_t i = 0; i < word.size(); ++i) {
        int d = RomanDigit(static_cast<unsigned char>(word[i]));
        if (d == 0) return false;
        int next = i + 1 < word.size() ? RomanDigit(static_cast<unsigned char>(word[i + 1])) : 0;
        total += d < next ? -d : d;
    }
    // Only the canonical spelling counts: IIII, VX or IC are not numbers.
    auto canonical = [](int n) {
        static constexpr std::array<std::array<std::string_view, 10>, 4> kDigits{
            {{"", "I", "II", "III", "IV", "V", "VI", "VII", "VIII", "IX"},
             {"", "X", "XX", "XXX", "XL", "L", "LX", "LXX", "LXXX", "XC"},
             {"", "C", "CC", "CCC", "CD", "D", "DC", "DCC", "DCCC", "CM"},
             {"", "M", "MM", "MMM", "", "", "", "", "", ""}}};
        std::string s;
        // Builds the numeral from thousands down to units, one decimal digit of n per row. The
        // thousands row stops at 3, which the bound of 4000 respects.
        for (int place = 3, div = 1000; place >= 0; --place, div /= 10)
            s += kDigits[place][(n / div) % 10];
        return s;
    };
    if (total <= 0 || total >= 4000 || canonical(total) != word) return false;
    value = total;
    return true;
}

// Reads the word as alternating consonant and vowel runs. Each consonant run must be sayable where
// it stands, no vowel run may be longer than two, and at least one vowel is needed. onu reads as
// an empty run, o, n, u, so it is said as a word; psd fails at once on its three leading
// consonants.
bool AcronymIsSayable(std::string_view word) {
    std::string lower = AnsiLowerCase(word);
    if (lower.size() < 3) return false;  // PT, TV, UE are spelled
    std::size_t i = 0, vowels = 0;
    while (i < lower.size()) {
        std::size_t from = i;
        while (i < lower.size() && !IsVowel(static_cast<unsigned char>(lower[i]))) ++i;
        std::string_view run = std::string_view(lower).substr(from, i - from);
        if (!ClusterIsSayable(run, from == 0, i == lower.size())) return false;
        std::size_t vowelStart = i;
        while (i < lower.size() && IsVowel(static_cast<unsigned char>(lower[i]))) ++i;
        if (i - vowelStart > 2) return false;
        vowels += i - vowelStart;
    }
    return vowels > 0;
}

// Names each byte by the letter name of its lower-case form, or by the lower-cased byte itself
// when there is no name. The pieces are separated by single blanks, and an empty word gives an
// empty string.
std::string SpellAcronym(std::string_view word) {
    std::string out;
    for (char c : word) {
        std::string_view name = LetterName(AnsiLower(static_cast<unsigned char>(c)));
        std::string piece =
            name.empty()
                ? std::string(1, static_cast<char>(AnsiLower(static_cast<unsigned char>(c))))
                : std::string(name);
        out += (out.empty() ? "" : " ") + piece;
    }
    return out;
}

}  // namespace ptbr
