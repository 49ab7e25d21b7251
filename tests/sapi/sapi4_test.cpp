// The SAPI 4 voice and the dispatch's routing, against a test engine that notes every call and
// whose part (the sinks' notifications) the tests play.
#include <gtest/gtest.h>

#include <thread>

#include "platform/os/messages.h"
#include "tests/sapi/test_engines.h"
#include "tests/speech/speech_fixture.h"
#include "tradutor/sapi4_voice.h"
#include "tradutor/voice_engine.h"

namespace {

using sapitest::NotedCalls;
using Strings = std::vector<std::string>;

class Sapi4Voice : public speechtest::SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        sapitest::RegisterTestSapi4(2);
        NotedCalls().Clear();
    }
    void TearDown() override {
        StopSapi4Voice();
        CloseSapi4Voice();
        SpeechTest::TearDown();
    }
    static Strings CallsLike(const std::string& prefix) {
        Strings kept;
        for (const std::string& c : NotedCalls().list)
            if (c.rfind(prefix, 0) == 0) kept.push_back(c);
        return kept;
    }
};

TEST_F(Sapi4Voice, StartsInOrderAndSetsSpeedAndPitchAsGiven) {
    ASSERT_TRUE(StartSapi4Voice(1, 150, 90));
    EXPECT_EQ(NotedCalls().list,
              (Strings{"create audio", "create enumerator", "Reset", "Next", "Select mode1",
                       "Register", "QueryInterface attributes", "SpeedSet 150", "PitchSet 90"}));
    NotedCalls().Clear();
    CloseSapi4Voice();
    EXPECT_EQ(NotedCalls().list, (Strings{"UnRegister 42", "engine released"}));
}

TEST_F(Sapi4Voice, VoiceNumberStepsThroughTheModesAndKeepsTheLastOne) {
    struct Case {
        int voice;
        std::size_t nexts;
        std::string selected;
    };
    for (const Case& c : {Case{0, 1, "Select mode1"}, Case{1, 1, "Select mode1"},
                          Case{2, 2, "Select mode2"}, Case{5, 5, "Select mode2"}}) {
        NotedCalls().Clear();
        ASSERT_TRUE(StartSapi4Voice(c.voice, 0, 0)) << c.voice;
        EXPECT_EQ(CallsLike("Next").size(), c.nexts) << c.voice;
        EXPECT_EQ(CallsLike("Select"), Strings{c.selected}) << c.voice;
        EXPECT_TRUE(CallsLike("SpeedSet").empty() && CallsLike("PitchSet").empty()) << c.voice;
        CloseSapi4Voice();
    }
}

TEST_F(Sapi4Voice, NoEngineModeMeansNoVoiceAndNothingHeld) {
    sapitest::RegisterTestSapi4(0);
    EXPECT_FALSE(StartSapi4Voice(1, 0, 0));
    EXPECT_EQ(Sapi4StartProblem(), "no engine mode can be selected for voice 1");
    NotedCalls().Clear();
    SpeakSapi4Voice("nada");
    EXPECT_TRUE(NotedCalls().list.empty());
}

TEST_F(Sapi4Voice, TextsAreTrimmedAndALoneDigitGetsAFullStop) {
    ASSERT_TRUE(StartSapi4Voice(1, 0, 0));
    const std::pair<std::string, std::string> cases[] = {
        {"7", "TextData 0 0 [7.]"},        {" 7 ", "TextData 0 0 [7.]"},
        {"\t77\r\n", "TextData 0 0 [77]"}, {"  bom dia ", "TextData 0 0 [bom dia]"},
        {"a", "TextData 0 0 [a]"},
    };
    for (const auto& [text, sent] : cases) {
        NotedCalls().Clear();
        SpeakSapi4Voice(text);
        EXPECT_EQ(CallsLike("TextData"), Strings{sent}) << "[" << text << "]";
    }
    NotedCalls().Clear();
    SpeakSapi4Voice(" \t ");
    SpeakSapi4Voice("");
    EXPECT_TRUE(CallsLike("TextData").empty());
}

TEST_F(Sapi4Voice, AWaitingKeyKeepsTheTextFromTheEngine) {
    ASSERT_TRUE(StartSapi4Voice(1, 0, 0));
    TypeKey('x');
    NotedCalls().Clear();
    SpeakSapi4Voice("palavra");
    EXPECT_TRUE(CallsLike("TextData").empty());
    WaveOutputSwitches().KeyStopsWave = false;
    SpeakSapi4Voice("palavra");
    EXPECT_EQ(CallsLike("TextData").size(), 1u);
}

TEST_F(Sapi4Voice, BusyFollowsTheSinksAndStopForgetsThem) {
    ASSERT_TRUE(StartSapi4Voice(1, 0, 0));
    SpeakSapi4Voice("texto");
    plat::ITTSBufNotifySink* buf = sapitest::TestEngineBufSink();
    plat::ITTSNotifySinkA* notify = sapitest::TestEngineNotifySink();
    ASSERT_TRUE(buf && notify);
    buf->TextDataStarted(0);
    notify->AudioStart(0);
    EXPECT_TRUE(Sapi4VoiceBusy(true));
    EXPECT_TRUE(Sapi4VoiceBusy(false));
    buf->TextDataDone(0, 0);
    EXPECT_FALSE(Sapi4VoiceBusy(true));  // text done, audio still playing
    EXPECT_TRUE(Sapi4VoiceBusy(false));
    buf->TextDataDone(0, 0);  // never below 0
    buf->TextDataStarted(0);
    EXPECT_TRUE(Sapi4VoiceBusy(true));

    NotedCalls().Clear();
    StopSapi4Voice();
    EXPECT_EQ(NotedCalls().list, Strings{"AudioReset"});
    EXPECT_FALSE(Sapi4VoiceBusy(false));

    buf->TextDataStarted(0);
    NotedCalls().Clear();
    StopSapi4Voice();  // no audio playing: only the counter and the flag are cleared
    EXPECT_TRUE(NotedCalls().list.empty());
    EXPECT_FALSE(Sapi4VoiceBusy(true));
}

// A negative speed or pitch would wrap round to the fastest rate or the highest pitch: like 0,
// it leaves the engine's own.
TEST_F(Sapi4Voice, NegativeSpeedAndPitchLeaveTheEnginesOwn) {
    ASSERT_TRUE(StartSapi4Voice(1, -5, -2147483647 - 1));
    EXPECT_TRUE(CallsLike("SpeedSet").empty());
    EXPECT_TRUE(CallsLike("PitchSet").empty());
}

// The engine tells its sinks from its own thread; a program that sleeps until a window message
// comes must be woken by the end of a text and by the end of the audio, or it sleeps on until a
// key is pressed.
TEST_F(Sapi4Voice, TheEndOfATextOrOfTheAudioWakesTheProgram) {
    ASSERT_TRUE(StartSapi4Voice(1, 0, 0));
    SpeakSapi4Voice("texto");
    plat::ITTSBufNotifySink* buf = sapitest::TestEngineBufSink();
    plat::ITTSNotifySinkA* notify = sapitest::TestEngineNotifySink();
    ASSERT_TRUE(buf && notify);
    auto woken = [] {
        bool wake = false;
        for (plat::Message m; plat::PeekMessage(m);) wake = wake || m.id == plat::kMsgVoiceWake;
        return wake;
    };
    woken();
    std::thread([buf] { buf->TextDataDone(0, 0); }).join();
    EXPECT_TRUE(woken());
    std::thread([notify] { notify->AudioStop(0); }).join();
    EXPECT_TRUE(woken());
    std::thread([buf, notify] {
        buf->TextDataStarted(0);
        notify->AudioStart(0);
    }).join();
    EXPECT_FALSE(woken());  // a start changes nothing a sleeper waits for
}

TEST_F(Sapi4Voice, AFailedStartLeavesItsTypeSelected) {
    ASSERT_TRUE(StartSapi4Voice(1, 0, 0));
    plat::UnregisterComClass(plat::kClsidSpVoice54);
    EXPECT_FALSE(StartVoiceEngine(1, 0, 0, 54));
    EXPECT_EQ(VoiceEngineStartProblem(),
              "speech-dispatcher (SAPI 5): its speech library is not installed or cannot start");
    NotedCalls().Clear();
    SpeakWithVoiceEngine("para quem?");  // goes to type 54, which has no voice
    EXPECT_TRUE(CallsLike("TextData").empty());
    EXPECT_FALSE(VoiceEngineBusy(false));
    CloseSapi4Voice();

    for (int type : {4, 0, 7}) {
        ASSERT_TRUE(StartVoiceEngine(1, 0, 0, type)) << type;
        NotedCalls().Clear();
        SpeakWithVoiceEngine("ola");
        EXPECT_EQ(CallsLike("TextData").size(), 1u) << type;
        CloseVoiceEngine();
    }
}

}  // namespace
