// The whole front end on the shipped data: the lean and the streaming runs give exactly the
// lines of the run that keeps every list.
#include "tts/frontend.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

#include "tts_fixture.h"

namespace {

class FrontEndTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const char* share = std::getenv("KELMAR_SHARE_DIR");
        folder_ = std::string(share != nullptr ? share : "") + "/tts";
        std::string error;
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
    for (int i = 0; i < 600; ++i) longText += texts[i % 3] + " ";
    texts.push_back(longText);
    return texts;
}

TEST_F(FrontEndTest, StreamedLinesAreTheWholeRunsLines) {
    for (const std::string& text : Texts()) {
        tts::TextLines whole = tts::RunFrontEnd(text, 1.1, 0.8).lines;
        tts::TextLines streamed;
        std::size_t batches = 0;
        tts::StreamFrontEnd(text, 1.1, 0.8, [&](const tts::TextLines& batch) {
            ++batches;
            EXPECT_FALSE(batch.empty());
            streamed.insert(streamed.end(), batch.begin(), batch.end());
        });
        EXPECT_EQ(streamed, whole) << tts_test::U(text.substr(0, 60));
        if (whole.size() > 10000) {
            EXPECT_GT(batches, 2u) << "a long text comes in pieces";
        }
    }
}

TEST_F(FrontEndTest, LeanRunShowsEveryStageAsTheWholeRunKeepsIt) {
    for (const std::string& text : Texts()) {
        tts::FrontEndResult whole = tts::RunFrontEnd(text, 1.0, 1.0);
        std::vector<std::string> stages;
        tts::TextLines lines =
            tts::FrontEndLines(text, 1.0, 1.0, [&](const char* stage, const tts::TextLines& l) {
                stages.push_back(stage);
                const tts::TextLines* expected = stages.size() == 1   ? nullptr
                                                 : stages.size() == 2 ? &whole.tokens
                                                 : stages.size() == 3 ? &whole.patterns
                                                 : stages.size() == 4 ? &whole.phonemes
                                                                      : &whole.lines;
                EXPECT_EQ(l, expected ? *expected : tts::TextLines{whole.normalised}) << stage;
            });
        EXPECT_EQ(lines, whole.lines);
        EXPECT_EQ(stages, (std::vector<std::string>{"normalised", "tokens", "patterns", "phonemes",
                                                    "mbrola"}));
    }
}

}  // namespace
