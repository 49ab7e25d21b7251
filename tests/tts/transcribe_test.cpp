// Letter rules, exceptions, stress and the transcription of a pattern list.
#include "tts/transcribe.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "tts/exceptions.h"
#include "tts/letter_rules.h"
#include "tts/stress.h"
#include "tts_fixture.h"

using tts::TextLines;
using tts_test::S;
using tts_test::W;

namespace {

tts_test::TempFolder& Folder() {
    static tts_test::TempFolder folder;
    return folder;
}

void LoadRuleText(const std::string& rules) {
    ASSERT_TRUE(tts::LoadRules(Folder().Write("rules.nrl", rules)));
}

TEST(ParseRuleLine, FieldsDelimitersAndSizes) {
    struct Case {
        const char* line;
        bool isRule;
        const char *left, *centre, *right, *output;
    };
    const Case cases[] = {
        {"(A)=a|", true, "", "A", "", "a"},
        {"#(CH)#=S|comment (x)=y|", true, "#", "CH", "#", "S"},
        {"LEFTLONG(ABCDEFG)RIGHTLONG=abcdefghijklmnopqrstuvwxyz|", true, "LEFTL", "ABCDE", "RIGHT",
         "abcdefghijklmnopqrst"},
        {"(H)=|", true, "", "H", "", ""},
        {"(A)=a", true, "", "A", "", ""},  // no "|": the output is empty
        {"(A)a", true, "", "A", "", ""},   // no "=": right and output are empty
        {"; (A)=a|", false, "", "", "", ""},
        {"", false, "", "", "", ""},
        {"()=x|", false, "", "", "", ""},
        {"A=a|", false, "", "", "", ""},
        {"(A=a|", false, "", "", "", ""},
        {"(\x01)=x|", false, "", "\x01", "", "x"},
    };
    for (const Case& c : cases) {
        tts::LetterRule rule;
        EXPECT_EQ(tts::ParseRuleLine(c.line, rule), c.isRule) << c.line;
        if (!c.isRule) continue;
        EXPECT_EQ(rule.left, c.left) << c.line;
        EXPECT_EQ(rule.centre, c.centre) << c.line;
        EXPECT_EQ(rule.right, c.right) << c.line;
        EXPECT_EQ(rule.output, c.output) << c.line;
    }
}

TEST(LoadRules, ChainsKeepFileOrderAndReloadReplaces) {
    LoadRuleText("; comment\n(CH)=S|\n\n(C)=k|\r\n(A)=a|\n");
    ASSERT_NE(tts::RuleChainOf('C'), nullptr);
    ASSERT_EQ(tts::RuleChainOf('C')->size(), 2u);
    EXPECT_EQ((*tts::RuleChainOf('C'))[0].centre, "CH");
    EXPECT_EQ((*tts::RuleChainOf('C'))[1].output, "k");
    EXPECT_EQ(tts::RuleChainOf('\x1F'), nullptr);
    LoadRuleText("(A)=a|\n");
    EXPECT_TRUE(tts::RuleChainOf('C')->empty());
    EXPECT_FALSE(tts::LoadRules(Folder().path() + "/missing.nrl"));
    EXPECT_TRUE(tts::RuleChainOf('A')->empty());
}

// One rule for B under test and the plain "(B)=b|" after it: the word's phonemes show which of
// the two was taken. Letters other than B have no rule and are dropped.
struct ContextCase {
    const char* rule;
    const char8_t* word;
    const char* expected;  // "Y" when the rule under test was taken
};

TEST(TranscribeWord, Contexts) {
    const ContextCase cases[] = {
        // left contexts, read leftwards from the letter before the centre
        {"#(B)=Y|", u8"AB", "Y"},
        {"#(B)=Y|", u8"CB", "b"},
        {"#(B)=Y|", u8"B", "b"},
        {"%(B)=Y|", u8"BA", "Y"},
        {"%(B)=Y|", u8"AB", "b"},
        {"](B)=Y|", u8"OB", "Y"},
        {"](B)=Y|", u8"ÔB", "Y"},
        {"](B)=Y|", u8"EB", "b"},
        {"_(B)=Y|", u8"B", "Y"},
        {"_(B)=Y|", u8"AB", "Y"},
        {"_(B)=Y|", u8"CB", "b"},
        {"_A(B)=Y|", u8"AB", "Y"},
        {"_A(B)=Y|", u8"EAB", "Y"},
        {"_A(B)=Y|", u8"CAB", "b"},
        {"|(B)=Y|", u8"NB", "Y"},
        {"|(B)=Y|", u8"TB", "b"},
        {"XA(B)=Y|", u8"XAB", "Y"},
        {"XA(B)=Y|", u8"AB", "b"},
        // right contexts, read rightwards from the letter after the centre
        {"(B)#=Y|", u8"BA", "Y"},
        {"(B)#=Y|", u8"BC", "b"},
        {"(B)#=Y|", u8"B", "b"},
        {"(B)%=Y|", u8"B", "Y"},
        {"(B)%=Y|", u8"AB", "Y"},
        {"(B)%=Y|", u8"BA", "b"},
        {"(B)&=Y|", u8"BL", "Y"},
        {"(B)&=Y|", u8"BZ", "Y"},
        {"(B)&=Y|", u8"BT", "b"},
        {"(B)*=Y|", u8"BT", "Y"},
        {"(B)*=Y|", u8"BL", "b"},
        {"(B)*=Y|", u8"BA", "b"},
        {"(B)*=Y|", u8"B", "b"},
        {"(B)*T=Y|", u8"BT", "Y"},
        {"(B)+=Y|", u8"BE", "Y"},
        {"(B)+=Y|", u8"BÍ", "Y"},
        {"(B)+=Y|", u8"BA", "b"},
        {"(B)[=Y|", u8"B", "Y"},
        {"(B)[=Y|", u8"BT", "Y"},
        {"(B)[=Y|", u8"BH", "b"},
        {"(B)[=Y|", u8"BA", "b"},
        {"(B)[T=Y|", u8"BT", "Y"},
        {"(B)\\A=Y|", u8"BA", "Y"},
        {"(B)\\A=Y|", u8"BSA", "Y"},
        {"(B)\\A=Y|", u8"BSSA", "b"},
        {"(B)A=Y|", u8"BA", "Y"},
        {"(B)A=Y|", u8"BO", "b"},
        // the centre: every letter within the word, compared after ASCII upper-casing
        {"(BA)=Y|", u8"BA", "Y"},
        {"(BA)=Y|", u8"ba", "Y"},
        {"(BA)=Y|", u8"B", "b"},
    };
    for (const ContextCase& c : cases) {
        LoadRuleText(std::string(c.rule) + "\n(B)=b|\n");
        TextLines out;
        tts::TranscribeWord(W(c.word), 0, out);
        EXPECT_EQ(out, (TextLines{c.expected, ""})) << c.rule << " on " << S(c.word);
    }
}

// "'" in a left context holds when the rule's first letter is the word's stressed one; it
// reads no letter, so the context goes on from the same place.
TEST(TranscribeWord, StressedLetterContext) {
    struct Case {
        const char* rule;
        const char* word;
        std::size_t stress;
        TextLines expected;
    };
    const Case cases[] = {
        {"'(B)=Y|", "BB", 1, {">Y", "b", ""}},
        {"'(B)=Y|", "BB", 2, {"b", ">Y", ""}},
        {"'(B)=Y|", "BB", 0, {"b", "b", ""}},  // no stress: never the stressed letter
        {"B'(B)=Y|", "BB", 2, {"b", ">Y", ""}},
        {"'B(B)=Y|", "BB", 2, {"b", ">Y", ""}},  // anywhere in the context
        {"C'(B)=Y|", "BB", 2, {"b", ">b", ""}},
        {"'(B)%=Y|", "BBB", 2, {"b", ">b", "b", ""}},
    };
    for (const Case& c : cases) {
        LoadRuleText(std::string(c.rule) + "\n(B)=b|\n");
        TextLines out;
        tts::TranscribeWord(c.word, c.stress, out);
        EXPECT_EQ(out, c.expected) << c.rule << " on " << c.word << " stress " << c.stress;
    }
}

TEST(TranscribeWord, StressMarkSplittingAndLength) {
    LoadRuleText("(C)=k|\n(A)=a|\n(S)=s|\n(X)=k&s|\n(H)=|\n(L)=abcdefghijklmnopqrst|\n");
    struct Case {
        const char* word;
        std::size_t stress;
        TextLines expected;
    };
    const Case cases[] = {
        {"CASA", 2, {"k", ">a", "s", "a", ""}},
        {"CASA", 0, {"k", "a", "s", "a", ""}},
        {"XA", 1, {">k", "s", "a", ""}},
        {"AXA", 2, {"a", ">k", "s", "a", ""}},
        {"HA", 1, {">a", ""}},        // a silent letter passes the mark on
        {"CQA", 3, {"k", ">a", ""}},  // a letter without a rule is dropped
        {"L", 0, {"abcdefghijk", ""}},
        {"", 1, {""}},
    };
    for (const Case& c : cases) {
        TextLines out;
        tts::TranscribeWord(c.word, c.stress, out);
        EXPECT_EQ(out, c.expected) << c.word << " stress " << c.stress;
    }
}

TEST(FindStressPosition, AccentsAndEndings) {
    const std::pair<const char8_t*, std::size_t> cases[] = {
        {u8"casa", 2},
        {u8"casas", 2},
        {u8"falam", 2},
        {u8"homem", 2},
        {u8"jardim", 5},
        {u8"amor", 3},
        {u8"saci", 4},
        {u8"caju", 4},
        {u8"aqui", 4},
        {u8"quase", 3},
        {u8"guerra", 3},
        {u8"pequeno", 5},
        {u8"lingua", 2},
        {u8"rio", 2},
        {u8"pais", 2},
        {u8"rua", 2},
        {u8"qual", 3},
        {u8"item", 1},
        {u8"CASA", 2},
        // plurals in -ens are stressed as their singular in -em; -ins, -ons, -uns stay final
        {u8"homens", 2},
        {u8"viagens", 3},
        {u8"bens", 2},
        {u8"jardins", 5},
        {u8"bombons", 5},
        // a final ai, ei, oi keeps the stress when a vowel stands before it
        {u8"nomeai", 5},
        {u8"baseei", 5},
        {u8"continuei", 8},
        {u8"Paraguai", 7},
        {u8"possui", 5},
        // an i or u before a nasal that closes its syllable is a vowel of its own
        {u8"ainda", 2},
        {u8"rainha", 3},
        {u8"Coimbra", 3},
        {u8"transeuntes", 7},
        {u8"substituindo", 9},
        {u8"andaime", 4},
        {u8"caixa", 2},
        // ... and an i before an r that closes its syllable, but not the u of ou
        {u8"cairmos", 3},
        {u8"construirdes", 8},
        {u8"bairro", 2},
        {u8"Lourdes", 2},
        // a tilde is the stress in the last syllable, unless an acute or circumflex is there
        {u8"mãos", 2},
        {u8"corações", 6},
        {u8"compõem", 5},
        {u8"órfão", 1},
        {u8"bênção", 2},
        {u8"cãibra", 2},
        // words made from one keep the tilde where the stress has moved on
        {u8"pãozinho", 5},
        {u8"irmãzinha", 6},
        {u8"cristãmente", 8},
        // the last written accent decides
        {u8"café", 4},
        {u8"português", 8},
        {u8"água", 1},
        {u8"ÁRVORE", 1},
        {u8"lâmpada", 2},
        // no vowel at all
        {u8"BH", 0},
        {u8"-", 0},
        {u8"", 0},
    };
    for (const auto& [word, position] : cases)
        EXPECT_EQ(tts::FindStressPosition(W(word)), position) << S(word);
}

TEST(IsUnstressedWord, ShortAndFunctionWords) {
    const std::pair<const char8_t*, bool> cases[] = {
        {u8"", true},     {u8"A", true},    {u8"DE", true},    {u8"POR", true}, {u8"DAS", true},
        {u8"DOS", true},  {u8"COM", true},  {u8"NÃO", true},   {u8"SIM", true}, {u8"PARA", false},
        {u8"NAO", false}, {u8"MAR", false}, {u8"CASA", false},
    };
    for (const auto& [word, unstressed] : cases)
        EXPECT_EQ(tts::IsUnstressedWord(W(word)), unstressed) << S(word);
}

class ExceptionsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tts::LoadExceptions(
            Folder().Write("t.exc", W(u8"casa=kaza|a comment\nFOO = BAR\nsem\n\ntáxi=táksi\n"
                                      u8"PARAM=PARAMETRO\nXS=IKS\n"))));
    }
};

TEST_F(ExceptionsTest, LinesAreUpperCasedAndNotTrimmed) {
    const auto& entries = tts::Exceptions().entries;
    auto find = [&](const std::string& word) {
        return std::find_if(entries.begin(), entries.end(),
                            [&](const tts::palavra_alias& e) { return e.Word == word; });
    };
    ASSERT_NE(find("CASA"), entries.end());
    EXPECT_EQ(find("CASA")->Alias, "KAZA");
    ASSERT_NE(find("FOO "), entries.end());
    EXPECT_EQ(find("FOO ")->Alias, " BAR");
    ASSERT_NE(find("SEM|"), entries.end());
    EXPECT_EQ(find("SEM|")->Alias, "");
    EXPECT_EQ(entries.size(), 6u);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.Word < b.Word; }));
}

TEST_F(ExceptionsTest, ApplyWithSuffixStripping) {
    const std::pair<const char8_t*, const char8_t*> cases[] = {
        {u8"CASA", u8"KAZA"},
        {u8"CASAS", u8"KAZAS"},
        {u8"CASASM", u8"KAZASM"},
        {u8"PARAMS", u8"PARAMETROS"},
        {u8"XSS", u8"IKSS"},
        {u8"TÁXI", u8"TÁKSI"},
        {u8"FOO", u8"FOO"},
        {u8"SEM", u8"SEM"},
        {u8"MESA", u8"MESA"},
        {u8"SS", u8"SS"},
        {u8"", u8""},
    };
    for (const auto& [word, expected] : cases) {
        std::string w = W(word);
        tts::ApplyExceptions(w);
        EXPECT_EQ(w, W(expected)) << S(word);
    }
}

TEST(LoadExceptions, KeepsToCapacityAndSortsByBytes) {
    std::string text;
    // Written in falling order, with bytes above 127, so that the sort has work to do.
    for (int i = 16000; i-- > 0;)
        text += "W" + std::to_string(i) + "\xC7=A" + std::to_string(i) + "\n";
    ASSERT_TRUE(tts::LoadExceptions(Folder().Write("big.exc", text)));
    const auto& entries = tts::Exceptions().entries;
    ASSERT_EQ(entries.size(), tts::kExceptionCapacity);
    EXPECT_TRUE(std::is_sorted(entries.begin(), entries.end(),
                               [](const auto& a, const auto& b) { return a.Word < b.Word; }));
    for (const char* word : {"W15999\xC7", "W1000\xC7", "W5000\xC7"}) {
        std::string w = word;
        tts::ApplyExceptions(w);
        EXPECT_EQ(w[0], 'A') << word;
    }
    std::string notRead = "W999\xC7";  // the 15001st line
    tts::ApplyExceptions(notRead);
    EXPECT_EQ(notRead, "W999\xC7");
}

TEST(LoadLexicon, NeedsBothFilesAndEmptiesTheExceptions) {
    std::string rules = Folder().Write("l.nrl", "(A)=a|\n");
    std::string exceptions = Folder().Write("l.exc", "CASA=KAZA\n");
    ASSERT_TRUE(tts::LoadLexicon(rules, exceptions));
    EXPECT_EQ(tts::Exceptions().entries.size(), 1u);
    EXPECT_FALSE(tts::LoadLexicon(rules, Folder().path() + "/none.exc"));
    EXPECT_FALSE(tts::LoadLexicon(Folder().path() + "/none.nrl", exceptions));
    EXPECT_TRUE(tts::Exceptions().entries.empty());
}

TEST(TranscribeTokens, HeadersPausesStressAndLiaison) {
    LoadRuleText(
        "(C)=k|\n(A)=a|\n(S)%=s2|\n(S)=s|\n(R)%=r2|\n(R)=r|\n(M)=m|\n(O)=o|\n(Z)=z|\n"
        "(U)=u|\n(L)=l|\n");
    ASSERT_TRUE(tts::LoadExceptions(Folder().Write("none.exc", "")));
    TextLines patterns = {"555|", "567|casa", "555|,", "555|mar", "555|azul", "555|com", "555|."};
    // clang-format off
    // One token a group: the pause of the phrase start, "casa", the comma, "mar" (its r2
    // joined to the vowel of "azul"), "azul", "com" (a function word, no stress), the point.
    TextLines expected = {
        ";555|", "__", "",
        ";567|casa", "k", ">a", "s", "a", "",
        ";555|,", "_,",
        ";555|mar", "m", ">a", "r", "",
        ";555|azul", "a", "z", ">u", "l", "",
        ";555|com", "k", "o", "m", "",
        ";555|.", "_.", "__",
    };
    // clang-format on
    EXPECT_EQ(tts::TranscribeTokens(patterns), expected);
}

TEST(FixLiaison, OnlyBeforeUnstressedVowels) {
    struct Case {
        const char* last;      // last phoneme of the first word
        const char8_t* first;  // first phoneme of the second word
        const char* expected;
    };
    const Case cases[] = {
        {"r2", u8"a", "r"},  {"s2", u8"e", "z"}, {"r2", u8"¨i", "r"},
        {"s2", u8"w", "z"},  {"s2", u8"y", "z"}, {"r2", u8">a", "r2"},
        {"s2", u8"k", "s2"}, {"r2", u8"", "r2"}, {"s", u8"a", "s"},
    };
    for (const Case& c : cases) {
        TextLines lines = {";555|", "__", "", ";555|x", c.last, "", ";555|y", W(c.first), "", "__"};
        tts::FixLiaison(lines);
        EXPECT_EQ(lines[4], c.expected) << c.last << " before " << S(c.first);
    }
}

}  // namespace
