// Numbers to Portuguese words, and the recordings the words are said with.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/numbers.h"
#include "speech/time_speech.h"

namespace {

// Only a string of exactly three digits is named; anything else, and "000", gives an empty string.
// 100 is "cem", but 101 starts with "cento".
TEST(ThreeDigitsToWords, OneGroup) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"000", ""},
        {"001", "um"},
        {"010", "dez"},
        {"014", "quatorze"},
        {"020", "vinte"},
        {"023", "vinte e tres"},
        {"100", "cem"},
        {"101", "cento e um"},
        {"110", "cento e dez"},
        {"120", "cento e vinte"},
        {"200", "duzentos"},
        {"999", "novecentos e noventa e nove"},
        {"12", ""},
        {"1a2", ""},
    };
    for (const auto& [digits, words] : cases)
        EXPECT_EQ(ThreeDigitsToWords(digits), words) << digits;
}

// A scale word ends with a blank when nothing follows it ("mil ", "dois mil "); negative numbers
// and those of fifteen or more digits give an empty string.
TEST(NumberToWords, WholeNumbers) {
    const std::vector<std::pair<long long, std::string>> cases = {
        {0, "zero"},
        {1, "um"},
        {16, "dezesseis"},
        {17, "dezessete"},
        {21, "vinte e um"},
        {100, "cem"},
        {101, "cento e um"},
        {110, "cento e dez"},
        {1000, "mil "},
        {1001, "mil e um"},
        {1234, "mil e duzentos e trinta e quatro"},
        {2000, "dois mil "},
        {1000000, "um milh\xE3o "},
        {2500000,
         "dois milh\xF5"
         "es e quinhentos mil "},
        {1001000, "um milh\xE3o e um mil "},  // only a leading "um mil" loses its "um"
        {2147483647,
         "dois bilh\xF5"
         "es cento e quarenta e sete milh\xF5"
         "es quatrocentos e oitenta e tres "
         "mil e seiscentos e quarenta e sete"},
        {1000000000000LL, "um trilh\xE3o "},
        {999999999999999LL,
         "novecentos e noventa e nove trilh\xF5"
         "es novecentos e noventa e nove bilh\xF5"
         "es novecentos e noventa e nove milh\xF5"
         "es novecentos e noventa e nove mil e "
         "novecentos e noventa e nove"},
        {1000000000000000LL, ""},  // past the trillions there is no name
        {-5, ""},
    };
    for (const auto& [n, words] : cases) EXPECT_EQ(NumberToWords(n), words) << n;
}

// The fifteen digits form five groups of three, group 0 being the trillions and group 4 the units;
// a group of zeros or an index outside 0 to 4 gives an empty string.
TEST(GroupToWords, NamesEachGroup) {
    const std::string digits = "001002001000123";
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "um trilh\xE3o "},
        {1,
         "dois bilh\xF5"
         "es "},
        {2, "um milh\xE3o "},
        {3, ""},
        {4, "cento e vinte e tres"},
        {5, ""},
        {-1, ""},
    };
    for (const auto& [group, words] : cases) EXPECT_EQ(GroupToWords(digits, group), words) << group;
}

// Each word maps to an underscore followed by at most its first seven letters ("dezessete" becomes
// "_dezeset"), with the accented plurals given names of their own.
TEST(NumberWordFileNames, NamesAndFeminineForms) {
    using Names = std::vector<std::string>;
    struct Case {
        std::string words;
        bool feminine;
        Names names;
    };
    const std::vector<Case> cases = {
        {"dezessete", false, {"_dezeset"}},
        {"dezesseis", false, {"_dezesse"}},
        {"quatorze cinquenta", false, {"_quatorz", "_cinquen"}},
        {"dois milh\xF5"
         "es um milh\xE3o",
         false,
         {"_dois", "_milhoes", "_um", "_milhao"}},
        {"tres trilh\xF5"
         "es",
         false,
         {"_tres", "_trilhoe"}},
        {"vinte e um", true, {"_vinte", "_e", "_uma"}},
        {"vinte e um", false, {"_vinte", "_e", "_um"}},
        {"dois", true, {"_duas"}},
        {"um mil", true, {"_um", "_mil"}},       // only the last word changes
        {"dois mil ", true, {"_dois", "_mil"}},  // a final blank: nothing changes
        {"um ", true, {"_um"}},
        {"", true, {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(NumberWordFileNames(c.words, c.feminine), c.names) << c.words;
    }
}

// 0 is Sunday and 6 Saturday; 1 January 2000 gives 6, matching "_Sabado" in the Dates test. 1900
// is no leap year, so 1 March 1900 falls on a Thursday, 4, and a month outside 1 to 12 gives -1.
TEST(DayOfWeekIndex, GregorianWeekdays) {
    struct Case {
        int day, month, year, weekday;
    };
    const std::vector<Case> cases = {
        {1, 1, 2000, 6}, {2, 3, 2024, 6},   {31, 12, 1999, 5}, {15, 6, 2100, 2}, {29, 2, 2024, 4},
        {1, 3, 1900, 4}, {11, 12, 2026, 5}, {1, 13, 2024, -1}, {1, 0, 2024, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DayOfWeekIndex(c.day, c.month, c.year), c.weekday)
            << c.day << "/" << c.month << "/" << c.year;
    }
}

}  // namespace
