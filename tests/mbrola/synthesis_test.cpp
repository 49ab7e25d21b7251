/*
 * Tests the loaded synthesizer against the test voice: phoneme durations, pitch, silence, missing
 * diphones, read counts, bad lines and unusable databases. The last test covers the voice database
 * image format directly. The library is loaded and initialised once for the whole SynthesisTest
 * suite, with setNoError on; the one test that turns it off turns it back on. Output is 16000
 * samples per second, so every millisecond in a line is 16 samples.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>

#include "mbrola_fixture.h"
#include "tts/mbrola.h"
#include "voice_database.h"

namespace mbrolatest {
namespace {

class SynthesisTest : public ::testing::Test {
protected:
    // Runs once before the suite. A failed ASSERT here stops the suite before any case uses an
    // uninitialised synthesizer.
    static void SetUpTestSuite() {
        ASSERT_TRUE(tts::LoadMbrola());
        ASSERT_GE(tts::Mbrola().init_MBR(VoicePath().c_str()), 0) << VoicePath();
        tts::Mbrola().setNoError_MBR(1);
    }
    static void TearDownTestSuite() {
        tts::Mbrola().close_MBR();
        tts::UnloadMbrola();
    }
};

TEST_F(SynthesisTest, EveryPhonemeLastsExactlyWhatItsLineSays) {
    struct Case {
        std::vector<std::string> lines;
        std::size_t samples;
    };
    // The expected length is the sum of the line durations × 16. The second case sums
    // 7+33+81+46+200+13 = 380 ms, comments included. The third sums 90+77+1000+45+45+150 = 1407
    // ms, unknown pairs included. The last gives 0+0+1 ms = 16 samples.
    const Case cases[] = {
        {{"_ 50", "a 120 50 110", "_ 50"}, 16 * 220},
        {{"; a comment", "_ 7", "k 33", "a 81 20 100 80 140", "z 46", "a 200", "_ 13"}, 16 * 380},
        // Phonemes without points, a long pause and a pair the voice lacks.
        {{"p 90", "u 77", "_ 1000", "r2 45", "r2 45", "o2 150 50 90"}, 16 * 1407},
        {{"_ 0", "a 0", "s 1"}, 16},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Speak(c.lines).size(), c.samples) << c.lines[1];
    }
}

TEST_F(SynthesisTest, PitchOfASteadyVowelFollowsItsPoints) {
    for (double hertz : {70.0, 100.0, 140.0, 200.0}) {
        std::string f = std::to_string(static_cast<int>(hertz));
        // Both points set the same pitch. The window 200 to 350 ms lies inside the vowel (50 to
        // 450 ms), away from its edges.
        std::vector<std::int16_t> x = Speak({"_ 50", "a 400 0 " + f + " 100 " + f, "_ 50"});
        ASSERT_EQ(x.size(), 16u * 500);
        double period = MeasuredPeriod(x, 16 * 200, 16 * 350);
        ASSERT_GT(period, 0);
        EXPECT_NEAR(16000 / period, hertz, hertz * 0.05) << hertz;
    }
    // A glide: the pitch at three quarters of the vowel lies three quarters of the way.
    std::vector<std::int16_t> x = Speak({"_ 50", "a 400 0 100 100 180", "_ 50"});
    double period = MeasuredPeriod(x, 16 * 340, 16 * 370);
    EXPECT_NEAR(16000 / period, 160, 160 * 0.05);
}

TEST_F(SynthesisTest, PitchIsCarriedAcrossPhonemesWithoutPoints) {
    // The window 480 to 580 ms lies inside the o (450 to 650 ms), two phonemes past the one that
    // set 150 Hz.
    std::vector<std::int16_t> x = Speak({"_ 50", "a 200 50 150", "e 200", "o 200", "_ 50"});
    double period = MeasuredPeriod(x, 16 * 480, 16 * 580);
    EXPECT_NEAR(16000 / period, 150, 150 * 0.05);
}

TEST_F(SynthesisTest, SpeechIsHeardAndSilenceIsSilent) {
    std::vector<std::int16_t> x = Speak({"_ 200", "a 200 50 120", "_ 200"});
    auto peak = [&](std::size_t from, std::size_t to) {
        int p = 0;
        for (std::size_t i = from; i < to; ++i) p = std::max(p, std::abs(static_cast<int>(x[i])));
        return p;
    };
    // 0 to 150 ms lies inside the leading 200 ms pause, and 250 to 350 ms lies inside the vowel.
    EXPECT_LT(peak(0, 16 * 150), 50);
    EXPECT_GT(peak(16 * 250, 16 * 350), 3000);
}

TEST_F(SynthesisTest, AMissingDiphoneIsJoinedThroughSilenceAndReported) {
    const tts::MbrolaBinding& m = tts::Mbrola();
    // With setNoError off, the missing pair below is reported in lastError.
    m.setNoError_MBR(0);
    // An unknown phoneme is silence of its length.
    EXPECT_EQ(Speak({"_ 50", "a 80", "zz 60", "a 80", "_ 50"}).size(), 16u * 320);
    EXPECT_EQ(Speak({"_ 50", "r2 80", "a 80", "_ 50"}).size(), 16u * 260);
    // Error 3, with a message naming the pair r2-a.
    EXPECT_EQ(m.lastError_MBR(), 3);
    char text[200] = {};
    EXPECT_GT(m.lastErrorStr_MBR(text, sizeof text), 0);
    EXPECT_NE(std::string(text).find("r2-a"), std::string::npos) << text;
    // Under setNoError the pair is still joined, but the engine's check stays quiet.
    m.setNoError_MBR(1);
    Speak({"_ 50", "r2 80", "a 80", "_ 50"});
    EXPECT_EQ(m.lastError_MBR(), 0);
}

TEST_F(SynthesisTest, ReadsGiveAtMostTheCountAskedAndNothingWhenEmpty) {
    const tts::MbrolaBinding& m = tts::Mbrola();
    std::vector<std::int16_t> whole = Speak({"_ 30", "a 300 50 100", "_ 30"}, 16000);
    std::vector<std::int16_t> small = Speak({"_ 30", "a 300 50 100", "_ 30"}, 7);
    // The same lines spoken with 16000 and with 7 as Speak's second argument must give identical
    // samples.
    EXPECT_EQ(whole, small);
    short buffer[8];
    // Once the speech is drained, a read returns 0, and so does a read asking for 0.
    EXPECT_EQ(m.read_MBR(buffer, 8), 0);
    EXPECT_EQ(m.read_MBR(buffer, 0), 0);
}

TEST_F(SynthesisTest, BadLinesAreReportedAndTheRestIsSpoken) {
    const tts::MbrolaBinding& m = tts::Mbrola();
    m.reset_MBR();
    // Each line lacks a duration, has a non-number, has a position without a pitch, or has a
    // negative duration. A reset before each keeps errors from carrying over.
    for (const char* bad : {"a", "a x", "a 100 50", "a -5", "a 100 50 z"}) {
        m.reset_MBR();
        m.write_MBR(bad);
        EXPECT_NE(m.lastError_MBR(), 0) << bad;
    }
    // 20 + 100 + 20 = 140 ms: the bad line adds nothing, and the lines around it are spoken.
    EXPECT_EQ(Speak({"_ 20", "a bad", "a 100", "_ 20"}).size(), 16u * 140);
}

TEST(SynthesisStart, AnUnusableDatabaseGivesANegativeStart) {
    ASSERT_TRUE(tts::LoadMbrola());
    std::string garbage = ::testing::TempDir() + "/not_a_voice";
    std::ofstream(garbage) << "KMBRDB1 but nothing after it";
    // A good voice cut short, so that its counts no longer match its size.
    std::ifstream good(VoicePath(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(good)), {});
    std::string truncated = ::testing::TempDir() + "/short_voice";
    std::ofstream(truncated, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
    // A missing file, a header with nothing after it, and half of a good voice must each give a
    // negative start and error 1.
    for (const std::string& path : {std::string("/no/such/voice"), garbage, truncated}) {
        EXPECT_LT(tts::Mbrola().init_MBR(path.c_str()), 0) << path;
        EXPECT_EQ(tts::Mbrola().lastError_MBR(), 1);
    }
    tts::UnloadMbrola();
}

TEST(VoiceDatabase, ReadsBackWhatIsWrittenAndRefusesDamage) {
    mbr::VoiceDatabase db;
    db.period = 160;
    db.samples.assign(1000, 7);
    // The third mark is unvoiced, which the voiced checks on MarksOf below rely on.
    db.marks = {{100, true}, {260, true}, {420, false}};
    db.diphones.push_back({"a", "b", 0, 600, 300, 0, 3, 50});
    db.diphones.push_back({"b", "_", 600, 400, 200, 0, 1, 10});
    std::vector<std::uint8_t> image = mbr::SerializeVoiceDatabase(db);
    mbr::VoiceDatabase back;
    std::string error;
    ASSERT_TRUE(mbr::ParseVoiceDatabase(image.data(), image.size(), back, error)) << error;
    const mbr::Diphone* ab = back.Find("a", "b");
    ASSERT_NE(ab, nullptr);
    EXPECT_EQ(ab->boundary, 300u);
    EXPECT_EQ(ab->margin, 50u);
    // Find is ordered: only the pair a then b was stored.
    EXPECT_EQ(back.Find("b", "a"), nullptr);
    EXPECT_TRUE(back.MarksOf(*ab)[1].voiced);
    EXPECT_FALSE(back.MarksOf(*ab)[2].voiced);

    struct Damage {
        std::size_t at;
        std::uint8_t value;
        const char* what;
    };
    // Damage offsets past the header count from the first diphone record. Each case changes one
    // byte of a fresh copy of a good image.
    std::size_t record = mbr::kHeaderBytes;
    const Damage damages[] = {
        {0, 'X', "magic"},
        {8, 0x11, "rate"},
        {record + 15, 0x01, "sample count beyond the samples"},
        {record + 17, 0x10, "boundary beyond the diphone"},
        {record + 24, 9, "marks beyond the marks"},
        {record + 29, 0x01, "margin larger than half"},
        {record + 4, 0, "empty name"},
    };
    for (const Damage& d : damages) {
        std::vector<std::uint8_t> bad = image;
        bad[d.at] = d.value;
        EXPECT_FALSE(mbr::ParseVoiceDatabase(bad.data(), bad.size(), back, error)) << d.what;
    }
    // An image one byte short must also be refused.
    std::vector<std::uint8_t> cut(image.begin(), image.end() - 1);
    EXPECT_FALSE(mbr::ParseVoiceDatabase(cut.data(), cut.size(), back, error));

    // No samples at all: refused, without touching a table that has no storage.
    mbr::VoiceDatabase empty = db;
    empty.samples.clear();
    std::vector<std::uint8_t> hollow = mbr::SerializeVoiceDatabase(empty);
    EXPECT_FALSE(mbr::ParseVoiceDatabase(hollow.data(), hollow.size(), back, error));
}

}  // namespace
}  // namespace mbrolatest
