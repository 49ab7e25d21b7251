// The build's check of the rule and exception sources: remarks are dropped, and a line that
// the synthesizer would misread, or never use, stops the build with its line number.
#include "rule_source.h"

#include <gtest/gtest.h>

namespace {

const std::set<std::string> kPhones = {"a", "e", "e^",  "i", "o", "u", "a~", "k",
                                       "s", "z", "tch", "w", "y", "r", "rr"};

struct RuleCase {
    const char* line;
    bool accepted;
};

TEST(RuleSource, ChecksEachRuleLine) {
    const RuleCase cases[] = {
        {"(A)=a|", true},
        {"#(S)#= z|", true},           // blank before a syllable, context classes
        {"%(R)= rr|", true},           //
        {"(T)I= tch|", true},          // a phone of three letters
        {"(A~O)=A~w|", true},          // marks in the centre, upper-case stress
        {"(C)%= ki|", true},           //
        {"(H)=|", true},               // silent letter
        {"(K)= /_K|", true},           // a letter sound
        {"(A)=a", true},               // the bar may be left out
        {"A=a|", false},               // no centre
        {"()=a|", false},              // empty centre
        {"(a)=a|", false},             // a lower-case centre has no list
        {"(~A)=a|", false},            // a tilde cannot begin a centre
        {"(ABCDEF)=a|", false},        // centre wider than 5
        {"ABCDEF(A)=a|", false},       // left context wider than 5
        {"(A)s=a|", false},            // lower-case context letters never match
        {"&(A)=a|", false},            // & is a right-context symbol only
        {"(A)|=a|", false},            // | is a left-context symbol only
        {"(A)=aaaaaaaaaaaa|", false},  // output wider than 11
        {"(A)=q|", false},             // no such phone
        {"(A)=a_|", false},            // "_" with nothing to sound
        {"(A)B", false},               // no "="
        {"(A)=a| x", false},           // text after the bar
    };
    for (const RuleCase& c : cases) {
        std::string rules;
        std::vector<SourceProblem> problems;
        EXPECT_EQ(CompileRuleSource(c.line, kPhones, rules, problems), c.accepted) << c.line;
        EXPECT_EQ(problems.empty(), c.accepted) << c.line;
    }
}

TEST(RuleSource, DropsRemarksAndNamesTheLinesOfProblems) {
    std::string rules;
    std::vector<SourceProblem> problems;
    ASSERT_TRUE(CompileRuleSource("; remark\n\n(A)=a|\r\n   ; indented remark\n(S)= s|\n", kPhones,
                                  rules, problems));
    EXPECT_EQ(rules, "(A)=a|\n(S)= s|\n");
    EXPECT_FALSE(CompileRuleSource("(A)=a|\n; x\n(A)=q|\n", kPhones, rules, problems));
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].line, 3);
}

TEST(RuleSource, RefusesRulesThatCouldNeverMatch) {
    const RuleCase cases[] = {
        // A rule of a letter after another letter's block is linked into that block.
        {"(A)=a|\n(S)= s|\n(A)S=a|\n", false},
        // The first of two rules with the same centre and contexts always wins.
        {"(A)S=a|\n(A)S=e^|\n", false},
        {"(A)S=a|\n(A)=e^|\n(S)= s|\n", true},
        // An earlier rule whose contexts are part of a later one's matches wherever it would.
        {"(E)RA\\%=e|\nD(E)RA\\%=e^|\n", false},
        {"(E)RA=e|\n(E)RAM%=e^|\n", false},
        {"(A)N=a~|\n(AN)[=a~|\n", false},        // the centre's N is the earlier right context
        {"D(E)RA\\%=e^|\n(E)RA\\%=e|\n", true},  // the specific rule first
        {"(E)RA%=e|\n(E)RA\\%=e^|\n", true},     // an optional s before the end
        {"(E)#=e|\n(E)A=e^|\n", true},           // a class is no prefix of a letter
    };
    for (const RuleCase& c : cases) {
        std::string rules;
        std::vector<SourceProblem> problems;
        EXPECT_EQ(CompileRuleSource(c.line, kPhones, rules, problems), c.accepted) << c.line;
    }
}

TEST(ExceptionSource, ChecksEachEntry) {
    const RuleCase cases[] = {
        {"muito=mU~ito", true},
        {"ta'xi=ta'csi", true},       // marks in the word and the alias
        {"silencio=", true},          // an empty alias makes the word silent
        {"muito", false},             // no "="
        {"=abc", false},              // no word
        {"Muito=muito", false},       // words are looked up in lower case
        {"caf\xe9=cafe'", false},     // the word must be in the rule alphabet
        {"a=b\na=c", false},          // the same word twice
        {"abc=a|b", false},           // "|" would end the alias
        {"software=so'ftwe", false},  // looked up as softuare
        {"softuare=so'ftwe", true},   // a w in the alias is kept
        {"w=dabliu", true},           // a w alone stays a w
    };
    for (const RuleCase& c : cases) {
        std::string exceptions;
        std::vector<SourceProblem> problems;
        EXPECT_EQ(CompileExceptionSource(c.line, exceptions, problems), c.accepted) << c.line;
    }
    std::string exceptions;
    std::vector<SourceProblem> problems;
    ASSERT_TRUE(CompileExceptionSource("; remark\nmuito=mU~ito\n", exceptions, problems));
    EXPECT_EQ(exceptions, "muito=mU~ito\n");
    std::string tooLong = "a=" + std::string(300, 'b');
    EXPECT_FALSE(CompileExceptionSource(tooLong, exceptions, problems));
}

}  // namespace
