// The two SAPI 5 voices (types 5 and 54) against a test voice that notes every call.
#include <gtest/gtest.h>

#include "tests/sapi/test_engines.h"
#include "tests/speech/speech_fixture.h"
#include "tradutor/sapi5_voice.h"
#include "tradutor/voice_engine.h"

namespace {

using sapitest::NotedCalls;
using Strings = std::vector<std::string>;

// Each test starts with a test voice holding three voices under the standard class, and with the
// completion event signalled, which reads as idle.
class Sapi5Voice : public speechtest::SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        sapitest::RegisterTestSapi5(plat::kClsidSpVoice, 3);
        plat::SetEventHandle(sapitest::TestVoiceCompletion());
        NotedCalls().Clear();
    }
    void TearDown() override {
        // Signalled again before the voices are closed, because a test may leave the event reset,
        // and a reset event reads as busy.
        plat::SetEventHandle(sapitest::TestVoiceCompletion());
        CloseSapi5Voice(KmSapi5());
        CloseSapi5Voice(KmSapi54());
        SpeechTest::TearDown();
    }
};

TEST_F(Sapi5Voice, StartsInOrderWithTheVoiceAndRateAsked) {
    // Voice number 2 becomes token index 1 ("Item 1") and rate 4 is passed through. The last
    // argument, 9, produces no noted call.
    ASSERT_TRUE(StartSapi5Voice(KmSapi5(), 2, 4, 9));
    EXPECT_EQ(NotedCalls().list,
              (Strings{"create voice", "EventInterests 33790", "GetVoices [] []", "Count", "Item 1",
                       "Voice 1", "Rate 4", "SpeakCompleteEvent"}));
    EXPECT_EQ(KmSapi5().voiceNumber, 2);
}

TEST_F(Sapi5Voice, AVoiceNumberOutOfRangeTakesTheFirstVoiceAtRateZero) {
    // With three voices, each of 0, -1, 4 and 1000 lies outside 1..3. Each falls back to token 0,
    // rate 0 (not the 5 asked for) and voice number 1.
    for (int voice : {0, -1, 4, 1000}) {
        NotedCalls().Clear();
        ASSERT_TRUE(StartSapi5Voice(KmSapi5(), voice, 5, 0)) << voice;
        std::vector<std::string> calls = NotedCalls().list;
        EXPECT_NE(std::find(calls.begin(), calls.end(), "Item 0"), calls.end()) << voice;
        EXPECT_NE(std::find(calls.begin(), calls.end(), "Rate 0"), calls.end()) << voice;
        EXPECT_EQ(KmSapi5().voiceNumber, 1);
        CloseSapi5Voice(KmSapi5());
    }
}

TEST_F(Sapi5Voice, NoVoicesMeansNoStart) {
    sapitest::RegisterTestSapi5(plat::kClsidSpVoice, 0);
    EXPECT_FALSE(StartSapi5Voice(KmSapi5(), 1, 0, 0));
    EXPECT_EQ(KmSapi5().voice, nullptr);
}

TEST_F(Sapi5Voice, TextsAreQueuedAsyncAndAnEmptyTextIsABlank) {
    ASSERT_TRUE(StartSapi5Voice(KmSapi5(), 1, 0, 0));
    NotedCalls().Clear();
    // An empty text is sent as a single space, with the same flags as any other text.
    SpeakSapi5Voice(KmSapi5(), "");
    SpeakSapi5Voice(KmSapi5(), "bom dia");
    EXPECT_EQ(NotedCalls().list, (Strings{"Speak [ ] 17", "Speak [bom dia] 17"}));
}

TEST_F(Sapi5Voice, BusyUntilTheCompletionEventAndIdleAfterStop) {
    ASSERT_TRUE(StartSapi5Voice(KmSapi5(), 1, 0, 0));
    plat::ResetEventHandle(sapitest::TestVoiceCompletion());
    EXPECT_TRUE(Sapi5VoiceBusy(KmSapi5()));
    NotedCalls().Clear();
    // Stop sends a purge, a one-space Speak with flags 2. The test voice does not signal
    // completion itself, so the next line plays that part.
    StopSapi5Voice(KmSapi5());
    EXPECT_EQ(NotedCalls().list, Strings{"Speak [ ] 2"});
    plat::SetEventHandle(sapitest::TestVoiceCompletion());  // what the purge does in the voice
    EXPECT_FALSE(Sapi5VoiceBusy(KmSapi5()));
}

TEST_F(Sapi5Voice, TypesFiveAndFiftyFourEachCreateTheirOwnClass) {
    // With class 54 unregistered, starting type 54 fails before any object is created.
    plat::UnregisterComClass(plat::kClsidSpVoice54);
    EXPECT_FALSE(StartVoiceEngine(1, 0, 0, 54));  // only the standard library is there
    EXPECT_TRUE(NotedCalls().list.empty());

    ASSERT_TRUE(StartVoiceEngine(1, 0, 0, 5));
    SpeakWithVoiceEngine("cinco");
    CloseVoiceEngine();
    EXPECT_EQ(KmSapi5().voice, nullptr);

    plat::UnregisterComClass(plat::kClsidSpVoice);
    // Registers the test voice under class 54 only, so type 5 now has no class and fails while
    // type 54 starts.
    sapitest::RegisterTestSapi5(plat::kClsidSpVoice54, 3);
    EXPECT_FALSE(StartVoiceEngine(1, 0, 0, 5));  // only the second library is there
    NotedCalls().Clear();
    ASSERT_TRUE(StartVoiceEngine(1, 0, 0, 54));
    SpeakWithVoiceEngine("cinquenta e quatro");
    EXPECT_EQ(NotedCalls().list.back(), "Speak [cinquenta e quatro] 17");
    CloseVoiceEngine();
    plat::UnregisterComClass(plat::kClsidSpVoice54);
}

}  // namespace
