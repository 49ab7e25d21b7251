// The shared speech keys and key help inside screen review: Ctrl+Shift with a function key is
// not the review's Ctrl+function key, and with key help on each review key says what it does
// and leaves the review position where it was.
#include "review_fixture.h"

namespace reviewtest {
namespace {

struct HelpCase {
    const char* key;
    const char* description;  // UTF-8
};

void PrintTo(const HelpCase& c, std::ostream* out) {
    *out << c.key;
}

const HelpCase kReviewHelp[] = {
    {"Space", "diz a linha"},
    {"Enter", "desce uma linha sem falar"},
    {"Tab", "vai ao campo seguinte"},
    {"shift+Tab", "volta ao campo anterior"},
    {"Backspace", "diz o caractere à esquerda e volta"},
    {"Left", "diz o caractere à esquerda e volta"},
    {"Right", "diz o caractere e avança"},
    {"Up", "sobe uma linha e a diz"},
    {"Down", "desce uma linha e a diz"},
    {"PageUp", "vai à primeira linha e a diz"},
    {"PageDown", "vai à última linha e a diz"},
    {"Home", "vai ao início da linha"},
    {"End", "vai ao fim da linha"},
    {"ctrl+Left", "volta uma palavra"},
    {"ctrl+Right", "avança uma palavra"},
    {"ctrl+PageUp", "vai à primeira letra da tela"},
    {"ctrl+PageDown", "vai à última letra da tela"},
    {"F1", "diz a palavra seguinte"},
    {"ctrl+F1", "diz o campo"},
    {"F5", "procura um texto"},
    {"ctrl+F5", "procura de novo"},
    {"F6", "vai a uma linha e coluna"},
    {"ctrl+c", "copia a tela"},
    {"ctrl+k", "diz a linha e a coluna"},
    {"ctrl+l", "diz a linha e a coluna"},
    {"t", "começa um comando de leitura de duas letras"},
    {"F2", "nada"},
    {"ctrl+shift+F5", "muda a pontuação da leitura"},
};

class ReviewKeyHelp : public ReviewTest, public ::testing::WithParamInterface<HelpCase> {};

// Help on, the key, help off with Esc (review goes on), then the history's back and copy bring
// the description to the clipboard; the second Esc leaves review.
TEST_P(ReviewKeyHelp, KeySaysWhatItDoesAndDoesNothing) {
    ReviewSetup setup;
    setup.screen = {"casa bonita", "janela"};
    setup.column = 5;
    setup.row = 2;
    setup.keys = "key ctrl+shift+F7\nkey " + std::string(GetParam().key) +
                 "\nkey Esc\nkey ctrl+shift+F2\nkey ctrl+shift+F4\nkey Esc\n";
    const ReviewRun run = Run(setup);
    EXPECT_EQ(Heard(run), "speech click") << stderr_;
    EXPECT_EQ(run.clipboard, GetParam().description);
    ASSERT_EQ(run.reports.size(), 1u) << stderr_;
    EXPECT_EQ(run.reports[0].substr(0, run.reports[0].find('|')), "review 2 5");
}

INSTANTIATE_TEST_SUITE_P(ReviewKeys, ReviewKeyHelp, ::testing::ValuesIn(kReviewHelp),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.key))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

// The row is read word by word; the repeat says the last word read, and Ctrl+Shift+F5 changes
// the punctuation level where Ctrl+F5 would have searched (two beeps with nothing to search).
TEST_F(ReviewTest, SharedKeysAreNotTheReviewKeys) {
    ReviewSetup setup;
    setup.screen = {"casa bonita"};
    setup.keys = "key Space\nkey ctrl+shift+F1\nkey ctrl+shift+F4\nkey ctrl+shift+F5\nkey Esc\n";
    const ReviewRun run = Run(setup);
    // The reading, its click at the row's end, the repeat, the copy's click, the new level.
    EXPECT_EQ(Heard(run), "speech click speech click speech") << stderr_;
    EXPECT_EQ(run.clipboard, "bonita");
    EXPECT_NE(ReadText(folder_ / "KELMAR.INI").find("PONTUACAO=NENHUMA"), std::string::npos);
}

}  // namespace
}  // namespace reviewtest

namespace reviewtest {
namespace {

// With an external voice a row is said whole; it goes to the history without the blanks that pad
// it to 80 columns (its inner blanks kept), so the history's copy is the row's text. (The copy
// of the whole screen keeps its 80 columns: CopyGivesTwentyFiveRowsOfEightyBytes.)
TEST_F(ReviewTest, RowCopiedFromTheHistoryLosesItsPadding) {
    std::string ini = ReadText(folder_ / "KELMAR.INI");
    for (const auto& [from, to] : {std::pair<std::string, std::string>{"\nSAPI=", "\nSAPI=S\n#"},
                                   {"\nTIPOSAPI=", "\nTIPOSAPI=5\n#"}}) {
        ASSERT_NE(ini.find(from), std::string::npos) << from;
        ini.replace(ini.find(from), from.size(), to);
    }
    std::ofstream(folder_ / "KELMAR.INI", std::ios::binary) << ini;
    ReviewSetup setup;
    setup.screen = {"casa   bonita", "x"};
    setup.row = 2;
    setup.keys = "key PageUp\nkey ctrl+shift+F4\nkey Esc\n";
    const ReviewRun run = Run(setup);
    EXPECT_EQ(run.clipboard, "casa   bonita") << stderr_;
    EXPECT_NE(ReadText(folder_ / "audio.log").find("voice casa   bonita"), std::string::npos);
}

}  // namespace
}  // namespace reviewtest

namespace reviewtest {
namespace {

// Review's own Ctrl+function keys and F1 without Shift, as they always were: the Ctrl+Shift keys
// added beside them arrive as the same codes with Shift held, and must never take them. The
// settings file stays as it was (no level or echo mode was changed).
TEST_F(ReviewTest, PlainFunctionKeysKeepTheirActions) {
    struct Case {
        const char* key;
        const char* heard;
    };
    const Case cases[] = {
        {"F1", "speech"},                // the next word
        {"ctrl+F1", "speech click"},     // the field
        {"ctrl+F2", "beep click beep"},  // no action: the error signal
        {"ctrl+F3", "beep click beep"},
        {"ctrl+F4", "beep click beep"},
        {"ctrl+F5", "beep beep"},  // search again, with nothing searched yet
        {"ctrl+F6", "beep click beep"},
        {"ctrl+F7", "beep click beep"},
        {"ctrl+F8", "beep click beep"},
    };
    const std::string ini = ReadText(folder_ / "KELMAR.INI");
    for (const Case& c : cases) {
        ReviewSetup setup;
        setup.screen = {"casa bonita"};
        setup.keys = "key " + std::string(c.key) + "\nkey Esc\n";
        EXPECT_EQ(Heard(Run(setup)), c.heard) << c.key << stderr_;
    }
    EXPECT_EQ(ReadText(folder_ / "KELMAR.INI"), ini);
}

}  // namespace
}  // namespace reviewtest
