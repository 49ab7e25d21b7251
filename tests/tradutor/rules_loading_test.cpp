// The rule file and the exception file: how they are read, and how every context symbol of a
// rule decides whether it applies.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/tradutor/rule_fixture.h"
#include "tradutor/rules.h"

namespace {

struct ContextCase {
    std::string rule;  // its output is "9", which no letter sounds as
    std::string word;
    bool applies;
};

TEST(ApplySoundRules, ContextSymbols) {
    const std::vector<ContextCase> cases = {
        // left context, read leftwards from the letter before the centre
        {"#(S)=9", "casa", true},
        {"#(S)=9", "s", false},
        {"#(S)=9", "ks", false},
        {"K#(B)=9", "kaeb", true},
        {"K#(B)=9", "ka'b", true},
        {"K#(B)=9", "kb", false},
        {"%(C)=9", "casa", true},
        {"%(C)=9", "acas", false},
        {"](S)=9", "as", true},
        {"](S)=9", "Os", true},
        {"](S)=9", "a~s", true},
        {"](S)=9", "es", false},
        {"](S)=9", "e~s", false},
        {"](S)=9", "s", false},
        {"_(S)=9", "s", true},
        {"_(S)=9", "es", true},
        {"_(S)=9", "e's", true},
        {"_(S)=9", "ts", false},
        {"%_(S)=9", "as", true},
        {"%_(S)=9", "tas", false},
        {"|(T)=9", "nt", true},
        {"|(T)=9", "rt", true},
        {"|(T)=9", "st", true},
        {"|(T)=9", "lt", false},
        {"|(T)=9", "t", false},
        {"B(S)=9", "bs", true},
        {"B(S)=9", "cs", false},
        {"'(S)=9", "a's", true},
        // right context, read rightwards from the letter after the centre
        {"(S)#=9", "sa", true},
        {"(S)#=9", "s", false},
        {"(S)#=9", "st", false},
        {"(S)#T=9", "saet", true},
        {"(S)#T=9", "sa", false},
        {"(A)%=9", "ca", true},
        {"(A)%=9", "ac", false},
        {"(A)&=9", "al", true},
        {"(A)&=9", "az", true},
        {"(A)&=9", "ab", false},
        {"(A)&=9", "a", false},
        {"(A)*=9", "ab", true},
        {"(A)*=9", "ah", true},
        {"(A)*=9", "ar", false},
        {"(A)*=9", "al", false},
        {"(A)*=9", "a", false},
        {"(A)*B=9", "ab", true},
        {"(A)*C=9", "ab", false},
        {"(C)+=9", "ce", true},
        {"(C)+=9", "ci", true},
        {"(C)+=9", "ca", false},
        {"(C)+=9", "c", false},
        {"(C)+S=9", "ce's", true},
        {"(C)+S=9", "ces", true},
        {"(A)[=9", "a", true},
        {"(A)[=9", "ab", true},
        {"(A)[=9", "ah", false},
        {"(A)[=9", "ae", false},
        {"(A)[B=9", "ab", true},
        {"(A)\\T=9", "ast", true},
        {"(A)\\T=9", "at", true},
        {"(A)\\T=9", "aot", false},
        {"(A)\\%=9", "a", true},
        {"(A)B=9", "ab", true},
        {"(A)B=9", "ac", false},
        {"(A)B=9", "a", false},
        // the centre, always literal and inside the word
        {"(AB)=9", "ab", true},
        {"(AB)=9", "a", false},
        {"(A~)=9", "a~", true},
    };
    for (const auto& c : cases) {
        LoadRuleText(c.rule + "\n");
        const std::string out = SoundRulesOf(c.word);
        EXPECT_EQ(out.find('9') != std::string::npos, c.applies)
            << c.rule << " on " << c.word << " gave " << out;
    }
    FreeSoundRules();
}

TEST(ApplySoundRules, FirstMatchingRuleWinsAndConsumesItsCentre) {
    LoadRuleText("(CH)=x|\n(C)+=s\n(C)=k|ignored\n(A)%=a2\n(A)=a1\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"cha", "[x/a2]"},    {"cea", "[s/ /_E/a2]"},   {"caa", "[k/a1/a2]"},
        {"cAa", "[k/A1/a2]"},  // the stress mark uppercases the first vowel of the output
        {"c9", "[k/ /_9]"},   {"c\xE9", "[k/ /_\xE9]"},  // no list for codes above 95
    };
    for (const auto& [word, expected] : cases) EXPECT_EQ(SoundRulesOf(word), expected) << word;
    FreeSoundRules();
}

TEST(LoadSoundRules, LinksRulesInBlocksAndCutsFields) {
    // The third rule is read after the B block, so it is linked into B's list, where no word
    // starting a match with b can meet an A centre: stored rule files rely on this.
    LoadRuleText(
        "(A)B=late\n(B)=b\n(A)=never\n\n"
        "no centre here\n(a)=lowercase\n(\x7F)=outside\n()=empty\n"
        "(D)=0123456789ABCDEF\nLEFTLONG(E)RIGHTLONG=e\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"ab", "[late/b]"},
        {"a", "[ /_A]"},
        {"d", "[0123456789A]"},  // output cut to 11
        // contexts cut to LEFTL and RIGHT
        {"leftleright", "[ /_L/ /_E/ /_F/ /_T/ /_L/e/ /_R/ /_I/ /_G/ /_H/ /_T]"},
        {"leftlerighx", "[ /_L/ /_E/ /_F/ /_T/ /_L/ /_E/ /_R/ /_I/ /_G/ /_H/ /_X]"},
    };
    for (const auto& [word, expected] : cases) EXPECT_EQ(SoundRulesOf(word), expected) << word;
    FreeSoundRules();
}

TEST(LoadSoundRules, MissingFileFailsAndEmptiesTheTables) {
    LoadRuleText("(A)=x\n");
    LoadExceptionText("casa=kaza\n");
    EXPECT_FALSE(LoadSoundRules("/nonexistent/regras.rgr"));
    EXPECT_EQ(SoundRulesOf("a"), "[ /_A]");
    RuleWord word = Word("casa");
    ApplyWordException(word);
    EXPECT_EQ(word.letters, "casa");
    EXPECT_FALSE(LoadWordExceptions("/nonexistent/portug.exc"));
}

std::string Excepted(const std::string& letters) {
    RuleWord word = Word(letters);
    ApplyWordException(word);
    return word.letters;
}

TEST(ApplyWordException, LooksUpWholeWordsThenWithoutFinalSOrM) {
    LoadExceptionText("pais=paIs\n\ncasa=kaza|comment\nx=\nsemigual\nmes=mEs\n");
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"pais", "paIs"},         {"paism", "paIsm"}, {"paiss", "paIss"}, {"casas", "kazas"},
        {"casasm", "kazasm"},     {"x", ""},          {"mm", "mm"},       {"outro", "outro"},
        {"semigual", "semigual"},  // a line without "=" never matches
        {"mess", "mEss"},         {"me", "me"},
    };
    for (const auto& [word, expected] : cases) EXPECT_EQ(Excepted(word), expected) << word;
}

// A respelling that writes where its stress is keeps it there alone; one that does not (or
// writes only a diaeresis or a grave) is still searched, as a word from the text is.
TEST(ApplyWordException, ARespellingThatWritesItsStressIsNotSearchedAgain) {
    LoadExceptionText(
        "master=ma'ster\nposter=po^ster\nhiper=hIper\ngoverno=gove\"rno\n"
        "aquele=a`quele\n");
    struct Case {
        const char* word;
        const char* letters;  // after the exception and the stress search
    };
    for (const Case& c :
         {Case{"master", "ma'ster"}, Case{"masters", "ma'sters"}, Case{"poster", "po^ster"},
          Case{"hiper", "hIper"}, Case{"governo", "govE\"rno"}, Case{"aquele", "a`quEle"}}) {
        RuleWord word{c.word, 0, false};
        for (char ch : std::string(c.word))
            word.vowelCount += std::string("aeiou").find(ch) != std::string::npos;
        ApplyWordException(word);
        MarkStress(word);
        EXPECT_EQ(word.letters, c.letters) << c.word;
    }
}

TEST(ApplyWordException, TableIsSortedInByteOrder) {
    // Unsorted, with marks and bytes above 127: the binary search must find every one.
    const std::vector<std::string> words = {"zz", "a", "\xE9x", "ab", "a'", "Zb", "b", "a~o", "~"};
    std::string text;
    for (const auto& w : words) text += w + "=found\n";
    LoadExceptionText(text);
    for (const auto& w : words) EXPECT_EQ(Excepted(w), "found") << w;
}

TEST(LoadWordExceptions, KeepsAtMost15000EntriesAndCutsLongLines) {
    std::string text;
    for (int i = 0; i < 15000; ++i) text += "w" + std::to_string(i) + "=in\n";
    text += "beyond=out\n";
    LoadExceptionText(text);
    EXPECT_EQ(Excepted("w0"), "in");
    EXPECT_EQ(Excepted("w14999"), "in");
    EXPECT_EQ(Excepted("beyond"), "beyond");

    LoadExceptionText("k=" + std::string(300, 'a') + "\n" + std::string(300, 'q') + "=late\n");
    EXPECT_EQ(Excepted("k"), std::string(253, 'a'));
    EXPECT_EQ(Excepted(std::string(300, 'q')), std::string(300, 'q'));
}

}  // namespace
