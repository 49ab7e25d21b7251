// The whole front end on the shipped data: the streaming runs give exactly the lists of the run
// that keeps every list, a sentence at a time.
#include "tts/frontend.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <fstream>

#include "tts/normalise.h"
#include "tts_fixture.h"

namespace {

// The shipped data is loaded once per suite from $KELMAR_SHARE_DIR/tts, or from "/tts" when the
// variable is unset. When portug.nrl is missing or the load fails, every test is skipped instead
// of failing.
class FrontEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* share = std::getenv("KELMAR_SHARE_DIR");
        folder_ = std::string(share != nullptr ? share : "") + "/tts";
        std::string error;
        // && stops early, so LoadFrontEnd is called only when portug.nrl can be opened.
        loaded_ = std::ifstream(folder_ + "/portug.nrl").good() &&
                  tts::LoadFrontEnd(tts::FrontEndFilesIn(folder_, "portug"), error);
    }
    void SetUp() override {
        if (!loaded_) GTEST_SKIP() << "no shipped data in " << folder_;
    }
    static std::string folder_;
    static bool loaded_;
};
std::string FrontEndTest::folder_;
bool FrontEndTest::loaded_ = false;

std::vector<std::string> Texts() {
    std::vector<std::string> texts = {
        tts_test::W(u8"Bom dia, Sr. Silva. O senhor mora na Av. Paulista?"),
        tts_test::W(u8"mar azul, os amigos por acaso amar e ver"),  // liaisons r2, s2
        tts_test::W(u8"Que coisa linda! Eram 1.500 pessoas em 2024... não é?"),
        "a",
        "...",
        ",.;:!?()",
        "12-34 CPF BH",
        "x",
        std::string(40, '7'),
    };
    // Long enough to be handed over in many batches.
    std::string longText;
    // i % 3 cycles through the first three texts, so 600 repetitions give a text long enough to be
    // split into batches.
    for (int i = 0; i < 600; ++i) longText += texts[i % 3] + " ";
    texts.push_back(longText);
    return texts;
}

TEST_F(FrontEndTest, EveryStageStreamedGivesTheWholeRunsList) {
    using Stage = tts::FrontEndStage;
    for (const std::string& text : Texts()) {
        tts::FrontEndResult whole = tts::RunFrontEnd(text, 1.1, 0.8);
        // This checks that the streamed stages start from the same normalised text the whole run
        // used.
        EXPECT_EQ(tts::FrontEndNormalised(text), whole.normalised);
        const std::pair<Stage, const tts::TextLines*> stages[] = {
            {Stage::Tokens, &whole.tokens},
            {Stage::Patterns, &whole.patterns},
            {Stage::Phonemes, &whole.phonemes},
            {Stage::Mbrola, &whole.lines}};
        for (const auto& [stage, list] : stages) {
            tts::TextLines streamed;
            std::size_t batches = 0;
            tts::StreamStage(whole.normalised, stage, 1.1, 0.8, [&](const tts::TextLines& batch) {
                ++batches;
                EXPECT_FALSE(batch.empty());
                streamed.insert(streamed.end(), batch.begin(), batch.end());
                // Returning true asks for more batches; TheSinkStopsTheStream shows that false
                // ends the stream.
                return true;
            });
            EXPECT_EQ(streamed, *list)
                << static_cast<int>(stage) << " " << tts_test::U(text.substr(0, 60));
            // Only lists over 10000 lines are required to arrive in more than two batches.
            if (list->size() > 10000) {
                EXPECT_GT(batches, 2u) << "a long text comes in pieces";
            }
        }
    }
}

// The engine's run normalises the text a piece at a time: the same lines.
TEST_F(FrontEndTest, TheEnginesRunGivesTheWholeRunsLines) {
    for (const std::string& text : Texts()) {
        tts::TextLines engine;
        tts::StreamFrontEnd(text, 1.1, 0.8, [&](const tts::TextLines& batch) {
            engine.insert(engine.end(), batch.begin(), batch.end());
            return true;
        });
        EXPECT_EQ(engine, tts::RunFrontEnd(text, 1.1, 0.8).lines)
            << tts_test::U(text.substr(0, 60));
    }
}

TEST_F(FrontEndTest, NormalisedPiecesEndAfterABlankAndMakeTheWholeText) {
    for (const std::string& text : Texts()) {
        // Sizes from 1 byte up to 20000 cover pieces smaller than a word and pieces larger than
        // the text. Every piece except the last holds at least the requested bytes and ends in a
        // blank. The last call returns false, and its piece is still appended.
        for (std::size_t bytes : {1, 7, 100, 20000}) {
            tts::TextNormaliser normaliser(text);
            std::string whole, piece;
            bool more = true;
            while (more) {
                piece.clear();
                more = normaliser.Next(piece, bytes);
                if (more) {
                    EXPECT_GE(piece.size(), bytes);
                    EXPECT_EQ(piece.back(), ' ');
                }
                whole += piece;
            }
            EXPECT_EQ(whole, tts::NormaliseText(text)) << bytes;
        }
    }
}

// The engine hears a sentence as soon as its lines are made, not after the whole text.
TEST_F(FrontEndTest, EachSentenceIsHandedOverAsSoonAsItIsMade) {
    std::vector<std::string> words;  // the words of each batch, from their comment lines
    tts::StreamFrontEnd("Bom dia. Tudo bem? Que bom! Vamos", 1.0, 1.0,
                        [&](const tts::TextLines& batch) {
                            words.emplace_back();
                            // Comment lines start with ';'. Only those whose next character is a
                            // letter carry the words, so other comment lines are skipped.
                            for (const std::string& line : batch)
                                if (line.size() > 1 && line[0] == ';' &&
                                    std::isalpha(static_cast<unsigned char>(line[1])))
                                    words.back() += line.substr(1) + " ";
                            return true;
                        });
    // Four batches, one per sentence: the final "Vamos", which has no closing mark, still comes as
    // a batch of its own.
    EXPECT_EQ(words, (std::vector<std::string>{"Bom dia ", "Tudo bem ", "Que bom ", "Vamos "}));
}

TEST_F(FrontEndTest, TheSinkStopsTheStream) {
    std::string text;
    for (int i = 0; i < 100; ++i) text += "Uma frase curta. ";
    std::size_t batches = 0;
    // The sink returns false on its third call, so only 3 of the 100 sentences' batches are handed
    // over.
    tts::StreamFrontEnd(text, 1.0, 1.0, [&](const tts::TextLines&) { return ++batches < 3; });
    EXPECT_EQ(batches, 3u);
}

}  // namespace
