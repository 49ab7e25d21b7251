// The transcription stages one by one: transliteration, words, stress, spelling, and the whole
// text to phonemes with small rule tables.
#include "tradutor/rules.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/tradutor/rule_fixture.h"

namespace {

struct TextCase {
    std::string text;
    std::string expected;
};

TEST(TransliterateText, FoldsLettersAndMarks) {
    const std::vector<TextCase> cases = {
        {"kiwi", "kiui"},
        {"Wagner", "uagner"},
        {"ww", "uu"},        // the first u counts as a letter for the second w
        {"a w b", "a w b"},  // a lone w stays
        {"yes", "ies"},
        {"y", "y"},
        {"d'\xE1gua", "da'gua"},  // d'água: the apostrophe after d is dropped
        {"D'x", "Dx"},
        {"l'a", "l'a"},
        {"\xE7\xC7", "ssss"},  // ç Ç
        {"\xF1\xD1", "nhnh"},  // ñ Ñ
        {"\xE3\xF5\xEA\xFC", "a~o~e^u"},
        {"\xC0\xC8\xCF", "a`e`i\""},
        {"\xE6", "ae"},
        {"\xD7\xD8\xBF\xAD", "x0?!"},
        {"\x98", "y-"},
        {"\xA7\xAB\xBB", "\xA7\xAA\xBA"},
        {"a\tb", "a \x01 b"},
        {"\xB0", " \x01 "},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(TransliterateText(c.text), c.expected) << c.text;
}

struct WordCase {
    std::string letters;
    int vowels;
    bool accented;
};

TEST(NextWord, CutsWordsAndCountsVowels) {
    const std::vector<std::pair<std::string, std::vector<WordCase>>> cases = {
        {"Casa  BRANCA", {{"casa", 2, false}, {"branca", 2, false}}},
        {"da'gua", {{"da'gua", 3, true}}},
        {"ve\"u", {{"ve\"u", 2, false}}},  // the diaeresis is no written accent
        {"po^r", {{"po^r", 1, true}}},
        {"a,b.", {{"a", 1, false}, {",", 0, false}, {"b", 0, false}, {".", 0, false}}},
        {"'a", {{"'", 0, false}, {"a", 1, false}}},
        {" \x01 x9", {{"\x01", 0, false}, {"x", 0, false}, {"9", 0, false}}},
        {"   ", {}},
    };
    for (const auto& [text, expected] : cases) {
        std::vector<WordCase> got;
        std::size_t cursor = 0;
        RuleWord word;
        while (NextWord(text, cursor, word)) {
            got.push_back({word.letters, word.vowelCount, word.accented});
        }
        ASSERT_EQ(got.size(), expected.size()) << text;
        for (std::size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].letters, expected[i].letters) << text;
            EXPECT_EQ(got[i].vowels, expected[i].vowels) << text;
            EXPECT_EQ(got[i].accented, expected[i].accented) << text;
        }
    }
}

TEST(NextWord, SplitsWordsLongerThanTheBuffer) {
    const std::string text(600, 'a');
    std::size_t cursor = 0;
    RuleWord word;
    std::vector<std::size_t> lengths;
    while (NextWord(text, cursor, word)) lengths.push_back(word.letters.size());
    EXPECT_EQ(lengths, (std::vector<std::size_t>{255, 255, 90}));
}

std::string Stressed(const std::string& text) {
    std::size_t cursor = 0;
    RuleWord word;
    EXPECT_TRUE(NextWord(text, cursor, word));
    MarkStress(word);
    return word.letters;
}

TEST(MarkStress, FindsTheStressedVowel) {
    const std::vector<TextCase> cases = {
        {"casa", "cAsa"},         {"amor", "amOr"},     {"aqui", "aqUi"},  // the u of qu
        {"rainha", "raInha"},     {"ama", "Ama"},       {"mel", "mEl"},    // one vowel, final l
        {"mar", "mar"},           {"cafe'", "cafe'"},   {"cpf", "cpf"},    // no mark
        {"jovem", "jOvem"},       {"homem", "hOmem"},   {"falam", "fAlam"},   {"bom", "bom"},
        {"tatu", "tatU"},         {"lapis", "lapIs"},   {"papeis", "papEis"}, {"guia", "guIa"},
        {"paraguai", "paraguaI"},  // gu before the glide
        {"saindo", "saIndo"},     {"bairro", "baIrro"}, {"saude", "sAude"},   {"paul", "paUl"},
        {"quero", "quEro"},
    };
    for (const auto& c : cases) EXPECT_EQ(Stressed(c.text), c.expected) << c.text;
}

// An i or u that begins the word before its last syllable's vowel is stressed: the word start
// ends the search there as a consonant would. Other words keep their stress.
TEST(MarkStress, StressesAFirstIOrUBeforeTheLastSyllable) {
    const std::vector<TextCase> cases = {
        {"uma", "Uma"},   {"isso", "Isso"}, {"ultra", "Ultra"},   {"ia", "Ia"},
        {"item", "Item"}, {"uns", "uns"},   {"igreja", "igrEja"}, {"urubu", "urubU"},
    };
    for (const auto& c : cases) EXPECT_EQ(Stressed(c.text), c.expected) << c.text;
}

TEST(IsSpelledWord, ConsonantsPunctuationAndUnknownCodes) {
    const std::vector<std::pair<std::string, bool>> cases = {
        {"cpf", true},   {",", true},  {"\x01", true}, {"", true},
        {"casa", false}, {"9", false}, {"a", false},   {"c'", false},
    };
    for (const auto& [letters, spelled] : cases) {
        EXPECT_EQ(IsSpelledWord(Word(letters)), spelled) << letters;
    }
}

TEST(TextToPhonemes, WithoutRulesEveryLetterIsSounded) {
    FreeSoundRules();
    LoadExceptionText("");
    const std::vector<TextCase> cases = {
        {"", ""},
        {"  ", ""},
        {"cpf", "[ /_c][ /_p][ /_f]"},
        {"ola", "[ /_O/ /_L/ /_A]"},
        {"casa", "[ /_C/ /_A/ /_S/ /_A]"},  // the stress mark finds no vowel in " /_A"
        {"\t", "[ /_\x01]"},
        {"d'\xE1gua", "[ /_D/ /_A/ /_'/ /_G/ /_U/ /_A]"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToPhonemes(c.text), c.expected) << c.text;
}

TEST(TextToPhonemes, RunsEveryStageInOrder) {
    LoadRuleText("(A')=a|\n" + LetterRules());
    LoadExceptionText("pais=paIs\nx=\n");
    const std::vector<TextCase> cases = {
        {"kiwi", "[k/i/U/i]"},
        {"casa", "[c/A/s/a]"},
        {"d'\xE1gua", "[d/a/g/u/a]"},  // one word, accented: no stress mark
        {"paism", "[p/a/I/s/m]"},      // paism, then pais found, m given back
        {"x", ""},                     // an empty alias silences the word
        {"bcd, aqui", "[ /_b][ /_c][ /_d][ /_,][a/q/U/i]"},
    };
    for (const auto& c : cases) EXPECT_EQ(TextToPhonemes(c.text), c.expected) << c.text;
    FreeSoundRules();
}

TEST(TextToPhonemes, VeryLongWordsAreSafe) {
    LoadRuleText(LetterRules());
    const std::string phonemes =
        TextToPhonemes(std::string(1000, 'b') + " " + std::string(700, 'a'));
    EXPECT_EQ(std::count(phonemes.begin(), phonemes.end(), '['), 1000 + 3);
    FreeSoundRules();
}

}  // namespace
