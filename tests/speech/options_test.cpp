// The pieces of the speech options that need no sound: which signs each punctuation level names,
// what an external voice is given, the ring of the speech history, and the list of prompt texts.
#include <gtest/gtest.h>

#include <string>

#include "comforts/comforts.h"
#include "comforts/punctuation.h"
#include "comforts/speech_history.h"
#include "speech/prompt_texts.h"

namespace {

// The table of docs/configuration.md, a level a row: the signs it names that the level below
// does not.
struct LevelRow {
    PunctuationLevel level;
    std::string added;
};
// Rows run from None to All, so a row's index is the level's rank. Each string holds only the
// signs that level adds, and the test below takes a level's full set to be its own row joined with
// every row before it.
const LevelRow kLevels[] = {
    {PunctuationLevel::None, ""},
    {PunctuationLevel::Some, "#$%&*+/<=>@\\^_|~\x80\xA2\xA3\xA5\xA7\xA9\xAE\xB0\xB1\xD7\xF7"},
    {PunctuationLevel::Most, "\"'()[]{}-!?`\xAB\xBB\xBF\xA1\x91\x92\x93\x94\x96\x97\x95\x85"},
    {PunctuationLevel::All, ".,;:\xA4\xA6\xA8\xAC\xAF\xB4\xB6\xB7\xB8\x86\x87\x89\x8B\x9B\x98\x99"},
};

// For every row and every string, each byte of the string must be a sign. It must also be named at
// the row's level exactly when its string's index is not above the row's: a byte from the Most
// string (index 2) is named at Most and All but not at None or Some. The None string is empty, so
// it adds no checks.
TEST(PunctuationLevels, EachLevelNamesItsSignsAndThoseBelow) {
    for (int row = 0; row < 4; ++row) {
        for (int signs = 0; signs < 4; ++signs) {
            for (char c : kLevels[signs].added) {
                // The cast keeps bytes above 127 from turning negative, both in the calls and in
                // the number printed on failure.
                const auto byte = static_cast<std::uint8_t>(c);
                EXPECT_TRUE(IsSign(byte)) << int(byte);
                EXPECT_EQ(SignNamed(byte, kLevels[row].level), signs <= row)
                    << PunctuationLevelWord(kLevels[row].level) << " " << int(byte);
            }
        }
    }
}

TEST(PunctuationLevels, LettersDigitsAndBlanksAreNoSigns) {
    // Each byte here must count as no sign, yet SignNamed must still return true for it at None,
    // the level that names the fewest signs.
    for (char c : std::string("aZ09 \t\xE7\xC3\xAA\xBA\x8A\x9C\xFF")) {
        EXPECT_FALSE(IsSign(static_cast<std::uint8_t>(c))) << int(static_cast<std::uint8_t>(c));
        EXPECT_TRUE(SignNamed(static_cast<std::uint8_t>(c), PunctuationLevel::None));
    }
}

TEST(PunctuationLevels, WordsAndCycle) {
    PunctuationLevel level = PunctuationLevel::None;
    // A level word is accepted in capitals, and a digit also selects a level. On a word it does
    // not accept, the call returns false and leaves `level` as it was, which is why Some is still
    // expected after "muita".
    ASSERT_TRUE(PunctuationLevelFromWord("MAIORIA", level));
    EXPECT_EQ(level, PunctuationLevel::Most);
    ASSERT_TRUE(PunctuationLevelFromWord("1", level));
    EXPECT_EQ(level, PunctuationLevel::Some);
    EXPECT_FALSE(PunctuationLevelFromWord("muita", level));
    EXPECT_EQ(level, PunctuationLevel::Some);
    // The cycle wraps from the last level back to None.
    EXPECT_EQ(NextPunctuationLevel(PunctuationLevel::All), PunctuationLevel::None);
}

// An external voice hears a named sign by the name the diphone voice's recording says, and keeps
// the marks it pauses on.
TEST(PunctuationLevels, VoiceGetsNamedSignsInWordsAndKeepsSentenceMarks) {
    struct Case {
        const char* text;
        PunctuationLevel level;
        const char* spoken;
    };
    // The first four cases follow one rule. A sign the level names is replaced by its word, and a
    // sentence mark keeps itself after that word. A sign left unnamed becomes a blank, unless it
    // is a sentence mark. So "(c)," gives " c ," at Some and None, and the '%' of "50%" vanishes
    // only at None. The later cases show three other behaviours: a hyphen inside a word is kept, a
    // decimal comma is named without keeping the mark, and six '=' give four names.
    const Case cases[] = {
        {"a # b (c), d! 50% e.", PunctuationLevel::All,
         "a cerquilha b abre par\xEAnteses c fecha par\xEAnteses v\xEDrgula, d exclama\xE7\xE3o! "
         "50 "
         "por cento e ponto."},
        {"a # b (c), d! 50% e.", PunctuationLevel::Most,
         "a cerquilha b abre par\xEAnteses c fecha par\xEAnteses , d exclama\xE7\xE3o! 50 por "
         "cento e."},
        {"a # b (c), d! 50% e.", PunctuationLevel::Some, "a cerquilha b  c , d! 50 por cento e."},
        {"a # b (c), d! 50% e.", PunctuationLevel::None, "a   b  c , d! 50  e."},
        {"custa \x80 5 \xA7 2", PunctuationLevel::Some, "custa euro 5 par\xE1grafo 2"},
        {"\xABsim\xBB \x97 n\xE3o\x85", PunctuationLevel::Most,
         "aspas angulares esquerdas sim aspas angulares direitas travess\xE3o n\xE3o "
         "retic\xEAncias"},
        // A hyphen inside a word, a decimal comma, a long run of one sign.
        {"guarda-chuva 3,14", PunctuationLevel::All, "guarda-chuva 3 v\xEDrgula 14"},
        {"a ======", PunctuationLevel::All, "a igual igual igual igual "},
        {"fim.", PunctuationLevel::None, "fim."},
    };
    // Each case is compared whole, so an extra or missing blank fails it too.
    for (const Case& c : cases)
        EXPECT_EQ(TextForVoiceAtLevel(c.text, c.level), c.spoken)
            << c.text << " at " << PunctuationLevelWord(c.level);
}

TEST(SpeechHistory, KeepsTheLastHundredInOrder) {
    StartComfortsUnit();
    // Each scope is built and destroyed within one pass and records one entry. 105 entries in a
    // history of 100 drop the first five, so slot 0 holds "5", slot 99 holds "104" and slot 100 is
    // past the end.
    for (int i = 0; i < 105; ++i) SpokenScope said(SpokenKind::Text, std::to_string(i));
    ASSERT_NE(SpokenEntryAt(99), nullptr);
    EXPECT_EQ(SpokenEntryAt(0)->text, "5");
    EXPECT_EQ(SpokenEntryAt(99)->text, "104");
    EXPECT_EQ(SpokenEntryAt(100), nullptr);
    // `heard` is expected to be 99, the slot of the newest entry here.
    EXPECT_EQ(TheSpeechHistory().heard, 99u);
}

TEST(SpeechHistory, OnlyTheOutermostCallIsRecorded) {
    StartComfortsUnit();
    { SpokenScope before(SpokenKind::Spelling, "CPF"); }
    {
        SpokenScope text(SpokenKind::Text, "-5 graus");
        // The inner scope opens while the outer one is still open, so only "-5 graus" is recorded.
        // The newest entry is that text, the one before it is "CPF", and nothing from "_MENOS"
        // comes between them.
        SpokenScope inner(SpokenKind::Prompt, "_MENOS");
    }
    const SpeechHistory& h = TheSpeechHistory();
    EXPECT_EQ(SpokenEntryAt(h.count - 1)->text, "-5 graus");
    EXPECT_EQ(SpokenEntryAt(h.count - 2)->text, "CPF");
}

TEST(PromptTexts, NamesAndTextsOfTheList) {
    // Lines starting with ';' and empty lines are skipped. Blanks at both ends and a trailing '\r'
    // are trimmed, and the name is split from the text at the first run of spaces or a tab. A lone
    // name gets an empty text, and a last line with no newline is still read.
    const auto texts = ParsePromptTexts(
        "; remark\n_DEL      apagado\r\n\n  _VELOC\tqual a velocidade?  \nSOZINHO\n"
        "_FALACI eco ligado");
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], (std::pair<std::string, std::string>{"_DEL", "apagado"}));
    EXPECT_EQ(texts[1].second, "qual a velocidade?");
    EXPECT_EQ(texts[2], (std::pair<std::string, std::string>{"SOZINHO", ""}));
    EXPECT_EQ(texts[3].second, "eco ligado");
    // Text given in UTF-8 comes back with each two-byte sequence as a single byte.
    EXPECT_EQ(ParsePromptTexts("_X a\xC3\xA7\xC3\xA3o\n")[0].second, "a\xE7\xE3o");
}

}  // namespace
