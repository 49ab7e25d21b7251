// The platform's own voices behind the SAPI interfaces: espeak-ng speaking for real (heard in
// the headless audio log and capture), and speech-dispatcher's class absent without a server.
#include "platform/voices/platform_voices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "platform/voices/com.h"
#include "platform/voices/sapi4.h"
#include "platform/voices/sapi5.h"
#include "tests/speech/speech_fixture.h"
#include "tradutor/voice_engine.h"

namespace {

using speechtest::LinesStarting;
using speechtest::fs::path;

// Fixture that points the headless audio capture at a WAV file in the test folder before each
// test, so a test can measure the sound the voice actually produced.
class PlatformVoices : public speechtest::SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        capture_ = speechtest::TestFolder() / "voice_capture.wav";
        // Removes any capture left by an earlier run, so a stale file cannot pass the loudness
        // check.
        speechtest::fs::remove(capture_);
        ::setenv("KELMAR_AUDIO_CAPTURE", capture_.c_str(), 1);
    }

    // Peak of the 16-bit capture.
    int LoudestSample() const {
        // Reads every byte after the 44-byte header as a little-endian 16-bit sample. The int16_t
        // cast restores the sign: bytes 0x18, 0xFC make 0xFC18, which is -1000 and counts as 1000.
        std::vector<std::uint8_t> wav = speechtest::ReadBytes(capture_);
        int peak = 0;
        for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
            peak = std::max(peak, std::abs(static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8))));
        return peak;
    }

    path capture_;
};

// The pointer starts null, so a failed creation comes back as null, which every caller asserts
// against. The HResult from CoCreateInstance is not checked.
plat::ISpeechVoice* MakeSpVoice() {
    plat::ISpeechVoice* voice = nullptr;
    plat::CoCreateInstance(plat::kClsidSpVoice, plat::kContextAll, plat::ISpeechVoice::kIid,
                           reinterpret_cast<void**>(&voice));
    return voice;
}

TEST_F(PlatformVoices, TheSapi5VoiceSpeaksPortugueseFirstAndSignalsCompletion) {
    plat::ISpeechVoice* voice = MakeSpVoice();
    ASSERT_NE(voice, nullptr);
    plat::ISpeechObjectTokens* tokens = nullptr;
    ASSERT_EQ(voice->GetVoices("", "", &tokens), plat::kOk);
    long count = 0;
    tokens->Count(&count);
    // At least two voices must be listed, and the Portuguese one must come first.
    ASSERT_GT(count, 1);
    plat::ISpeechObjectToken* first = nullptr;
    tokens->Item(0, &first);
    std::string name;
    first->GetDescription(0, &name);
    EXPECT_NE(name.find("Portuguese"), std::string::npos) << name;
    EXPECT_EQ(voice->PutVoice(first), plat::kOk);
    // 11 is one past the highest rate checked in RatesSpanWhatEspeakCanSay, and it must be
    // refused.
    EXPECT_EQ(voice->PutRate(11), plat::kInvalidArgument);
    first->Release();
    tokens->Release();

    // The completion event is fetched before Speak, so the wait below sees the end of this text.
    plat::EventHandle done = 0;
    voice->SpeakCompleteEvent(&done);
    // Text is Windows-1252; the log is UTF-8.
    voice->Speak("Bom dia, voc\xEA est\xE1 bem?", plat::kSpeakAsync | plat::kSpeakIsNotXml,
                 nullptr);
    // Waits up to 10 seconds for the asynchronous speech to finish.
    EXPECT_EQ(plat::WaitForSingleObject(done, 10000), plat::kWaitSignalled);
    voice->Release();
    EXPECT_EQ(LinesStarting(Log(), {"voice"}),
              std::vector<std::string>{"voice Bom dia, você está bem?"});
    // A peak above 3000 shows that real sound reached the capture, not silence.
    EXPECT_GT(LoudestSample(), 3000);
}

TEST_F(PlatformVoices, APurgeCutsTheVoiceAtOnce) {
    plat::ISpeechVoice* voice = MakeSpVoice();
    ASSERT_NE(voice, nullptr);
    plat::EventHandle done = 0;
    voice->SpeakCompleteEvent(&done);
    std::string longText;
    // 200 copies of the sentence give a text long enough that it is still playing when the purge
    // comes.
    for (int i = 0; i < 200; ++i) longText += "uma frase comprida que não acaba tão cedo. ";
    voice->Speak(longText, plat::kSpeakAsync, nullptr);
    voice->Speak("outra", plat::kSpeakAsync, nullptr);
    // A 20 ms wait that times out proves the voice is still busy before the cut.
    EXPECT_EQ(plat::WaitForSingleObject(done, 20), plat::kWaitTimeout);
    auto start = std::chrono::steady_clock::now();
    // Without kSpeakAsync, the purge returns only after the queue is emptied, so the event must
    // already be signalled when the zero-timeout wait runs.
    voice->Speak(" ", plat::kSpeakPurgeBeforeSpeak, nullptr);
    EXPECT_EQ(plat::WaitForSingleObject(done, 0), plat::kWaitSignalled);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    voice->Release();
    // The queued text after the cut one is never spoken.
    EXPECT_EQ(LinesStarting(Log(), {"voice"}).size(), 1u);
}

// Whether the speaker's thread has begun the text or not when the purge comes, the voice ends
// idle: a purge that takes every text before one is begun must still signal completion.
TEST_F(PlatformVoices, APurgeRightAfterATextLeavesTheVoiceIdle) {
    plat::ISpeechVoice* voice = MakeSpVoice();
    ASSERT_NE(voice, nullptr);
    plat::EventHandle done = 0;
    voice->SpeakCompleteEvent(&done);
    // 100 rounds give the speaker's thread the chance to take the text both before and after the
    // purge. Each round must end idle within 2 seconds.
    for (int i = 0; i < 100; ++i) {
        voice->Speak("uma frase", plat::kSpeakAsync, nullptr);
        voice->Speak(" ", plat::kSpeakPurgeBeforeSpeak | plat::kSpeakAsync, nullptr);
        ASSERT_EQ(plat::WaitForSingleObject(done, 2000), plat::kWaitSignalled) << i;
    }
    voice->Release();
}

TEST_F(PlatformVoices, RatesSpanWhatEspeakCanSay) {
    // Rate -10 maps to 80, 0 to 175 and 10 to 450. The two checks below confirm that a step either
    // side of 0 moves the value the same way.
    EXPECT_EQ(plat::EspeakRateOf(-10), 80);
    EXPECT_EQ(plat::EspeakRateOf(0), 175);
    EXPECT_EQ(plat::EspeakRateOf(10), 450);
    EXPECT_LT(plat::EspeakRateOf(-1), plat::EspeakRateOf(0));
    EXPECT_GT(plat::EspeakRateOf(1), plat::EspeakRateOf(0));
}

TEST_F(PlatformVoices, TheSapi4EngineTellsItsSinksWhatItDoes) {
    plat::ITTSEnumA* modes = nullptr;
    ASSERT_EQ(plat::CoCreateInstance(plat::kClsidTTSEnumerator, plat::kContextAll,
                                     plat::ITTSEnumA::kIid, reinterpret_cast<void**>(&modes)),
              plat::kOk);
    plat::TtsModeInfo mode;
    std::uint32_t fetched = 0;
    ASSERT_EQ(modes->Next(1, &mode, &fetched), plat::kOk);
    // The first mode the enumerator gives must be the Brazilian Portuguese speaker.
    EXPECT_STREQ(mode.speaker, "pt-br");
    plat::ITTSCentralA* engine = nullptr;
    ASSERT_EQ(modes->Select(mode.modeId, &engine, nullptr), plat::kOk);

    // A sink that only counts the start and end of each text. The counts are atomic because the
    // engine calls its sink from its own thread.
    struct Progress : plat::ComObject<plat::ITTSBufNotifySink> {
        std::atomic<int> started{0}, done{0};
        plat::HResult TextDataDone(std::uint64_t, std::uint32_t) override {
            ++done;
            return plat::kOk;
        }
        plat::HResult TextDataStarted(std::uint64_t) override {
            ++started;
            return plat::kOk;
        }
        plat::HResult BookMark(std::uint64_t, std::uint32_t) override { return plat::kOk; }
        plat::HResult WordPosition(std::uint64_t, std::uint32_t) override { return plat::kOk; }
    };
    auto* progress = new Progress;
    const char text[] = "sete";
    // sizeof includes the terminating zero, so the engine receives 5 bytes for "sete".
    ASSERT_EQ(engine->TextData(plat::kCharsetText, 0, {text, sizeof text}, progress,
                               plat::ITTSBufNotifySink::kIid),
              plat::kOk);
    EXPECT_EQ(progress->started.load(), 1);  // as soon as the engine has the text
    // Polls every 10 ms, for at most 500 rounds (5 seconds), until the engine reports the text
    // done.
    for (int i = 0; i < 500 && progress->done == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The start is still counted only once after the text has finished.
    EXPECT_EQ(progress->started.load(), 1);
    EXPECT_EQ(progress->done.load(), 1);
    engine->Release();
    modes->Release();
    // The sink is released only after the engine, which could still call it until then.
    progress->Release();
    EXPECT_EQ(LinesStarting(Log(), {"voice"}), std::vector<std::string>{"voice sete"});
}

// Rows read one after another must each be heard: right after a text is handed over, the voice
// is busy, so a caller that waits for it does not talk over the text before it starts.
TEST_F(PlatformVoices, TheSapi4VoiceIsBusyFromTheMomentItTakesAText) {
    ::setenv("KELMAR_REALTIME", "1", 1);  // each row takes as long as it is heard
    // Voice type 4 with voice 1 and zero speed and pitch.
    ASSERT_TRUE(StartVoiceEngine(1, 0, 0, 4));
    for (const char* row : {"primeira linha", "segunda linha", "terceira linha"}) {
        SpeakWithVoiceEngine(row);
        // Checked straight after the hand-over, before the text has started to sound. The loop
        // below waits for the voice to go idle before the next row is given.
        EXPECT_TRUE(VoiceEngineBusy(true)) << row;
        while (VoiceEngineBusy(false)) DelayMs(5);
    }
    CloseVoiceEngine();
    ::unsetenv("KELMAR_REALTIME");
    EXPECT_EQ(LinesStarting(Log(), {"voice"}),
              (std::vector<std::string>{"voice primeira linha", "voice segunda linha",
                                        "voice terceira linha"}));
}

TEST_F(PlatformVoices, TheSecondLibraryIsAbsentWithoutASpeechServer) {
    ::setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/speechd.sock", 1);
    plat::ISpeechVoice* voice = nullptr;
    EXPECT_EQ(plat::CoCreateInstance(plat::kClsidSpVoice54, plat::kContextAll,
                                     plat::ISpeechVoice::kIid, reinterpret_cast<void**>(&voice)),
              plat::kClassNotRegistered);
    // A refused creation must leave the output pointer null.
    EXPECT_EQ(voice, nullptr);
    ::unsetenv("SPEECHD_ADDRESS");
}

}  // namespace
