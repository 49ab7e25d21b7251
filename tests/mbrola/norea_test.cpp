/*
 * Tests the speech engine's start, utterance and shutdown paths, both against the real voice and
 * against a probe library whose sample counts are set through environment variables.
 * StartRealEngine brings up the whole engine from the shared front-end files. StartProbeEngine
 * loads and initialises the probe synthesizer and then loads only the front end. Output is checked
 * either through the speech fixture's logged blocks or through a WAV capture file, whose data size
 * is read from its header. TearDown closes the engine and clears the probe variables, so each test
 * starts with nothing loaded.
 */
#include "tts/norea.h"

#include <gtest/gtest.h>

#include <cmath>

#include "mbrola_fixture.h"
#include "platform/os/dynload.h"
#include "speech/wave.h"
#include "tests/speech/speech_fixture.h"
#include "tts/frontend.h"
#include "tts/kmtolmek.h"
#include "tts/mbrola.h"

namespace {

using speechtest::SpeechTest;

// The front-end file set (rules, exceptions, abbreviations, prosody, diphones) is taken from the
// shared test folder under the name portug.
tts::FrontEndFiles DataFiles() {
    return tts::FrontEndFilesIn(mbrolatest::ShareDir() + "/tts", "portug");
}

bool StartRealEngine() {
    tts::FrontEndFiles f = DataFiles();
    // Each front-end file is passed on its own, which lets FailedStartsSayWhy break one at a time.
    // A false result means the start failed, and NoreaErrorText then holds the reason.
    return tts::StartNorea(mbrolatest::VoicePath(), f.rules, f.exceptions, f.abbreviations,
                           f.prosody, f.diphones);
}

// The engine over the probe library, whose samples come in a known number.
bool StartProbeEngine() {
    // Closing first drops whatever engine an earlier case started, before the probe library is
    // loaded.
    tts::CloseNorea();
    // The probe's init_MBR fails only for a path containing "missing", so "probe" always passes
    // it.
    if (!tts::LoadMbrola("mbrola_probe.dll") || tts::Mbrola().init_MBR("probe") < 0) return false;
    std::string error;
    // The front end is loaded without StartNorea, so no voice database is read, and the error text
    // is dropped.
    return tts::LoadFrontEnd(DataFiles(), error);
}

// Reads the data size of a canonical 44-byte WAV header from bytes 40 to 43, little-endian. A
// shorter file gives 0. For example, the bytes 0x40 0x9C 0 0 give 40000.
std::uint32_t CapturedDataBytes(const speechtest::fs::path& capture) {
    std::vector<std::uint8_t> wav = speechtest::ReadBytes(capture);
    if (wav.size() < 44) return 0;
    return wav[40] | (wav[41] << 8) | (wav[42] << 16) | (static_cast<std::uint32_t>(wav[43]) << 24);
}

class NoreaTest : public SpeechTest {
protected:
    void TearDown() override {
        // Clearing the probe variables after closing keeps one test's sample counts from reaching
        // the next.
        tts::CloseNorea();
        ::unsetenv("MBROLA_PROBE_SAMPLES");
        ::unsetenv("MBROLA_PROBE_LINE_SAMPLES");
        SpeechTest::TearDown();
    }
};

TEST_F(NoreaTest, SpeedAndPitchGiveTheEngineItsFactors) {
    struct Case {
        int speed, pitch;
        double duration, pitchFactor;
    };
    // Each case pairs a speed and a pitch with the factors expected in Norea(): speed 0, 3 and 10
    // give 0.8, 0.6 and 0.1333; pitch 0, -11 and 11 give 1.0, 0.0 and 2.0.
    const Case cases[] = {{0, 0, 0.8, 1.0}, {10, -11, 0.1333, 0.0}, {3, 11, 0.6, 2.0}};
    for (const Case& c : cases) {
        // The factors are set whatever the start gives (here it fails: no KELMAR.INI keys).
        tts::StartNoreaVoice(0, c.speed, c.pitch);
        EXPECT_NEAR(tts::Norea().durationFactor, c.duration, 1e-3) << c.speed;
        EXPECT_NEAR(tts::Norea().pitchFactor, c.pitchFactor, 1e-9) << c.pitch;
    }
}

TEST_F(NoreaTest, ABlankTextPlaysNothing) {
    ASSERT_TRUE(StartRealEngine()) << tts::NoreaErrorText();
    // Text of nothing but blanks, tabs, CR or LF still counts as spoken (true), and no block
    // reaches the wave output.
    for (const char* blank : {"", "   ", "\t \r\n"}) {
        EXPECT_TRUE(tts::SpeakNorea(blank));
        EXPECT_TRUE(Blocks().empty()) << blank;
    }
}

TEST_F(NoreaTest, PiecesAreHalfASecondAndAShortLastOneIsPadded) {
    ASSERT_TRUE(StartProbeEngine());
    struct Case {
        const char* samples;
        std::uint32_t played;  // bytes of samples that reach the device
    };
    // 50 samples are 100 bytes, padded to 256; 20000 samples come as a read of 16000 and one
    // of 4000, two pieces.
    const Case cases[] = {{"50", 256}, {"127", 256}, {"128", 256}, {"129", 258}, {"20000", 40000}};
    for (const Case& c : cases) {
        ::setenv("MBROLA_PROBE_SAMPLES", c.samples, 1);
        // Each sample count gets its own capture file, so one case never reads another's header.
        speechtest::fs::path capture =
            speechtest::TestFolder() / ("probe_" + std::string(c.samples) + ".wav");
        ::setenv("KELMAR_AUDIO_CAPTURE", capture.c_str(), 1);
        EXPECT_TRUE(tts::SpeakNorea("casa"));
        StopWave();
        ::unsetenv("KELMAR_AUDIO_CAPTURE");
        EXPECT_EQ(CapturedDataBytes(capture), c.played) << c.samples;
    }
}

TEST_F(NoreaTest, TheWaveSwitchesAreOffForTheUtteranceAndRestoredAfter) {
    ASSERT_TRUE(StartProbeEngine());
    // Both switches are set before speaking. The first open line must still show the probe's 16000
    // Hz, 16 bits and one channel, and afterwards both switches read true again.
    WaveOutputSwitches().RapidPlayback = true;
    WaveOutputSwitches().CutPlayback = true;
    ::setenv("MBROLA_PROBE_SAMPLES", "16000", 1);
    EXPECT_TRUE(tts::SpeakNorea("casa"));
    std::vector<std::string> opens = speechtest::LinesStarting(Log(), {"open"});
    ASSERT_FALSE(opens.empty());
    EXPECT_EQ(opens[0], "open 16000 16 1");  // not sped up by half
    EXPECT_TRUE(WaveOutputSwitches().RapidPlayback);
    EXPECT_TRUE(WaveOutputSwitches().CutPlayback);
}

TEST_F(NoreaTest, ASentenceIsSpokenAndAKeyStopsIt) {
    ASSERT_TRUE(StartRealEngine()) << tts::NoreaErrorText();
    // These are the factors the first test shows for speed 0 and pitch 0.
    tts::SetNoreaFactors(0.8, 1.0);
    std::string text =
        "O menino comprou p\xE3"
        "es na padaria da esquina, e depois voltou "
        "para casa correndo, porque a chuva come\xE7"
        "ava a cair.";
    EXPECT_TRUE(tts::SpeakNorea(text));
    std::size_t bytes = 0;
    // Each logged block carries its byte count from the seventh character on. Summing them gives
    // the bytes played.
    for (const std::string& b : Blocks()) bytes += std::stoul(b.substr(6));
    // 2 bytes × 16000 samples per second × 3 seconds = 96000 bytes.
    EXPECT_GT(bytes, 2u * 16000 * 3);  // over three seconds of speech
    StopWave();

    // The key is queued before the long utterance, so the engine finds it while speaking.
    TypeKey('q');
    tts::SpeakNoreaVoice(text + " " + text + " " + text);
    EXPECT_FALSE(tts::NoreaVoiceBusy());
    std::size_t after = 0;
    for (const std::string& b : Blocks()) after += std::stoul(b.substr(6));
    // Blocks still holds the first utterance's entries, so the difference is what the keyed
    // utterance played.
    EXPECT_LE(after - bytes, tts::kNoreaImageBytes);  // at most one piece more
    // Stopping on the key leaves it in the queue for the program to read.
    ASSERT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyCode(), 'q');
}

// The lines the probe library was given since the utterance began.
int ProbeLinesWritten() {
    using Count = int (*)();
    // The counter exists only in the probe library. With any other synthesizer loaded, the lookup
    // gives null and the result is -1.
    auto count =
        reinterpret_cast<Count>(plat::LibraryEntry(tts::Mbrola().library, "probe_written_MBR"));
    return count != nullptr ? count() : -1;
}

TEST_F(NoreaTest, AKeyEndsTheSynthesisOfALongTextWithinAPiece) {
    ASSERT_TRUE(StartProbeEngine());
    ::setenv("MBROLA_PROBE_LINE_SAMPLES", "4000", 1);  // a piece every few lines
    std::string text;
    for (int i = 0; i < 300; ++i) text += "O menino comprou p\xE3o na padaria. ";
    // A callback that accepts every piece synthesizes the whole text without a device. Its line
    // count, over 3000 for 300 sentences, is the baseline for the keyed run.
    ASSERT_TRUE(tts::SynthesizeNorea(text, [](std::uint8_t*, std::size_t) { return true; }));
    int whole = ProbeLinesWritten();
    EXPECT_GT(whole, 3000);

    TypeKey('q');
    tts::SpeakNorea(text);
    // The first piece found the key: the rest of the text was not made to be thrown away.
    EXPECT_LE(ProbeLinesWritten(), 8);
    // No block was played: the key was found before the first piece reached the device.
    EXPECT_TRUE(Blocks().empty());
    ::unsetenv("MBROLA_PROBE_LINE_SAMPLES");
    ASSERT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyCode(), 'q');
}

TEST_F(NoreaTest, FailedStartsSayWhy) {
    tts::FrontEndFiles f = DataFiles();
    struct Case {
        std::string database, rules, abbreviations, prosody;
        bool started;
        const char* error;
    };
    // Each case breaks one input. The missing-database case has an empty expected text, so its
    // error text is not compared.
    const Case cases[] = {
        {"/no/such/missing/voice", f.rules, f.abbreviations, f.prosody, false, ""},
        {mbrolatest::VoicePath(), "/no/rules.nrl", f.abbreviations, f.prosody, false,
         "Erro na base de dados de portugu\xEAs"},
        {mbrolatest::VoicePath(), f.rules, "/no/portug.abr", f.prosody, false,
         "Erro no arquivo de abreviaturas"},
        {mbrolatest::VoicePath(), f.rules, f.abbreviations, "/no/portug.pro", false,
         "Erro no arquivo de pros\xF3"
         "dia"},
        {mbrolatest::VoicePath(), f.rules, f.abbreviations, f.prosody, true, ""},
    };
    for (const Case& c : cases) {
        // Each start begins from a closed engine, so a loaded synthesizer from the previous case
        // cannot mask a failure.
        tts::CloseNorea();
        EXPECT_EQ(tts::StartNorea(c.database, c.rules, f.exceptions, c.abbreviations, c.prosody,
                                  f.diphones),
                  c.started)
            << c.error;
        // Only cases with a non-empty expected text compare NoreaErrorText.
        if (*c.error != 0) {
            EXPECT_EQ(tts::NoreaErrorText(), c.error);
        }
        // Only a failure of the synthesizer itself leaves it unloaded.
        EXPECT_EQ(tts::MbrolaLoaded(), c.database == mbrolatest::VoicePath());
    }
    tts::CloseNorea();
    tts::CloseNorea();  // twice is harmless
    EXPECT_FALSE(tts::MbrolaLoaded());
}

}  // namespace
