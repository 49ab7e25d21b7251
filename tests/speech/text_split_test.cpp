// How SpeakText cuts a text into pieces, without sound: one line per piece.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "speech/speech.h"

namespace {

// Indexes kNames by the integer value of the kind, so the array's order must follow the order of
// SpeechPieceKind.
std::string Describe(const SpeechPiece& p) {
    static const char* kNames[] = {"nothing", "prompt", "char", "spell",
                                   "number",  "words",  "punct"};
    std::string s = p.clickFirst ? "click+" : "";
    s += kNames[static_cast<int>(p.kind)];
    // A Nothing piece is shown without text, so the tab in "a\tb" appears as a bare "nothing".
    if (p.kind != SpeechPieceKind::Nothing) s += "(" + p.text + ")";
    return s;
}

// StartTextSplitter must run on the splitter before NextSpeechPiece is called; pieces are then
// taken until it returns false.
std::vector<std::string> Split(const std::string& text) {
    TextSplitter split;
    StartTextSplitter(split, text);
    std::vector<std::string> pieces;
    SpeechPiece piece;
    while (NextSpeechPiece(split, piece)) pieces.push_back(Describe(piece));
    return pieces;
}

struct SplitCase {
    std::string text;
    std::vector<std::string> pieces;
};

TEST(TextSplitTest, CutsTextIntoPieces) {
    const std::vector<SplitCase> cases{
        {"007", {"prompt(_zero)", "prompt(_zero)", "number(7)", "words( )"}},
        {"100 casas", {"number(100)", "words( casas )"}},
        {"-5", {"prompt(_MENOS)", "number(5)", "words( )"}},
        {"1234567", {"spell(1234567)", "words( )"}},
        {"123456", {"number(123456)", "words( )"}},
        {"12-34", {"spell(12-34)", "words( )"}},
        {"www.casa", {"spell(www)", "punct(.c)", "words(casa )"}},
        {"WwW x", {"words(WwW x )"}},
        {"http://a", {"words(http)", "spell(:)", "char(/)", "char(/)", "words(a )"}},
        {"guarda-chuva", {"words(guarda)", "words(chuva )"}},
        {"a - b", {"words(a )", "punct(- )", "words( b )"}},
        {"-x", {"char(-)", "words(x )"}},
        {"--", {"punct(--)", "punct(- )", "words( )"}},
        {"*****", {"char(*)", "char(*)", "char(*)", "char(*)", "click+nothing", "words( )"}},
        {"*a*b*c*d*",
         {"char(*)", "words(a)", "char(*)", "words(b)", "char(*)", "words(c)", "char(*)",
          "words(d)", "click+nothing", "words( )"}},
        {"fim.", {"words(fim)", "punct(. )", "words( )"}},
        {"(ok);", {"punct((o)", "words(ok)", "punct();)", "punct(; )", "words( )"}},
        {"a\tb", {"words(a)", "nothing", "words(b )"}},
        {"p\xE3o!", {"words(p\xE3o)", "char(!)", "words( )"}},
        {"", {"words( )"}},
    };
    // The input text goes into the failure message, so a failing row can be told apart from the
    // others in the table.
    for (const SplitCase& c : cases) EXPECT_EQ(Split(c.text), c.pieces) << c.text;
}

// A run of words longer than the rules take at once (999 characters) is spoken in slices that
// end after a blank, never cut inside a word unless one word alone is longer; nothing is lost.
TEST(TextSplitTest, LongRunsOfWordsAreSlicedWhole) {
    // Repeats the 17-character phrase 153 times, giving 2601 characters, so the sentence needs at
    // least three slices.
    std::string sentence;
    while (sentence.size() < 2600) sentence += "palavra comprida ";
    // One word with no blank, longer than two whole slices, so it can only be cut inside.
    const std::string word(2100, 'a');
    for (const std::string& text : {sentence, word, "ok " + word + " fim"}) {
        TextSplitter split;
        StartTextSplitter(split, text);
        std::string joined;
        SpeechPiece piece;
        std::size_t slices = 0;
        while (NextSpeechPiece(split, piece)) {
            ASSERT_EQ(piece.kind, SpeechPieceKind::Words);
            EXPECT_LE(piece.text.size(), 999u);
            // The splitter's position is read after the piece is taken, so it reaches the end of
            // the text only once the final slice is out.
            const bool lastSlice = split.at >= split.text.size();
            // Only a word longer than a slice is ever cut inside.
            if (!lastSlice && piece.text.back() != ' ') {
                EXPECT_EQ(piece.text.size(), 999u);
            }
            joined += piece.text;
            ++slices;
        }
        // Each text comes back whole, with a single blank added at its end.
        EXPECT_EQ(joined, text + " ");
        // Ceiling of length over 999, e.g. (2601 + 998) / 999 = 3 slices at least.
        EXPECT_GE(slices, (text.size() + 998) / 999);
    }
}

}  // namespace
