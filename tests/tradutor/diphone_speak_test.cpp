// SpeakPhonemes end to end: what the wave output receives, observed through the headless
// device's capture of every played sample and its log of blocks. The wave output sets the last
// sample of every block to 128, so that a block ends without a click.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "programs/units.h"
#include "tests/tradutor/diphone_fixture.h"
#include "tradutor/diphone.h"

namespace {

using namespace diphone_fixture;

// Each case gets its own capture and log files and a synthesizer freshly started on DIFONES2;
// TearDown closes it and deletes both files.
class SpeakPhonemesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The function-local static runs its body once per process, so the voice folder is made
        // and the units are started only once, however many suites use this fixture.
        static const bool started = [] {
            MakeVoiceFolder("speak");
            ::unsetenv("KELMAR_KEYS");
            StartUnits();
            return true;
        }();
        (void)started;
    }

    void SetUp() override {
        static int serial = 0;
        // The process id and a serial number keep each case's files apart, so a case never reads
        // samples left by an earlier one.
        const auto stem = fs::temp_directory_path() /
                          ("speak_" + std::to_string(::getpid()) + "_" + std::to_string(++serial));
        capture_ = stem.string() + ".wav";
        log_ = stem.string() + ".log";
        ::setenv("KELMAR_AUDIO_CAPTURE", capture_.c_str(), 1);
        ::setenv("KELMAR_AUDIO_LOG", log_.c_str(), 1);
        DiphoneDatabaseName() = "DIFONES2";
        ASSERT_EQ(StartDiphoneSynth(), 0);
        // The expected word gaps of 100 silent samples in the cases below rest on this timing.
        SetDiphoneTiming(0, 0, 100);
    }

    void TearDown() override {
        CloseDiphoneSynth();
        ::unsetenv("KELMAR_AUDIO_CAPTURE");
        ::unsetenv("KELMAR_AUDIO_LOG");
        fs::remove(capture_);
        fs::remove(log_);
    }

    // Every sample played so far, as runs of equal values.
    Runs Played() const {
        std::ifstream in(capture_, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        // Skips the 44-byte header of a plain WAV file; a missing file or a bare header gives no
        // runs.
        if (bytes.size() <= 44) return {};
        return RunsOf(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 44, bytes.size() - 44);
    }

    // The sizes of the blocks the device was given.
    std::vector<int> Blocks() const {
        std::ifstream in(log_);
        std::vector<int> blocks;
        std::string line;
        while (std::getline(in, line)) {
            // Only lines starting with "block " are counted, and the size is read from after those
            // six characters.
            if (line.rfind("block ", 0) == 0) blocks.push_back(std::stoi(line.substr(6)));
        }
        return blocks;
    }

    std::string capture_, log_;
};

TEST_F(SpeakPhonemesTest, WordGapBetweenWordsAndNoneAfterTheLast) {
    struct Case {
        std::string database;
        Runs played;
    };
    const std::vector<Case> cases = {
        {"DIFONES3", {{47, 1200}, {128, 100}, {180, 499}, {128, 1}}},            // $KAZA, gap, $BO
        {"DIFONES2", {{45, 900}, {30, 500}, {128, 100}, {180, 499}, {128, 1}}},  // $KAZ, $A
    };
    for (const auto& c : cases) {
        CloseDiphoneSynth();
        DiphoneDatabaseName() = c.database;
        ASSERT_EQ(StartDiphoneSynth(), 0);
        // The capture path is switched for each database so each case reads only its own samples;
        // restoring the saved path lets TearDown delete the fixture's file.
        fs::remove(capture_);
        ::setenv("KELMAR_AUDIO_CAPTURE", (capture_ + c.database).c_str(), 1);
        const std::string saved = capture_;
        capture_ += c.database;
        SpeakPhonemes("[ka/za][bo]", 0);
        EXPECT_EQ(Played(), c.played) << c.database;
        fs::remove(capture_);
        capture_ = saved;
    }
}

TEST_F(SpeakPhonemesTest, PauseTokensBecomeSilence) {
    SpeakPhonemes("_,", 0);
    EXPECT_EQ(Played(), (Runs{{128, 4000}}));
    EXPECT_EQ(Blocks(), (std::vector<int>{4000}));
}

TEST_F(SpeakPhonemesTest, OtherModesSayPauseTokensAsCharacters) {
    SpeakPhonemes("_,", 1);
    // The comma is played from _44.wav, 260 samples of 230, whose last sample becomes 128; the
    // underscore adds nothing.
    EXPECT_EQ(Played(), (Runs{{230, 259}, {128, 1}}));
}

TEST_F(SpeakPhonemesTest, LongStringsArePlayedInSeveralBlocks) {
    SpeakPhonemes("[mama][mama][mama]", 0);
    EXPECT_EQ(Played(),
              (Runs{{200, 30000}, {128, 100}, {200, 30000}, {128, 100}, {200, 29999}, {128, 1}}));
    // The first block holds 30000+100+30000+100 = 60200 samples; the third word goes to a second
    // block, whose last sample becomes 128.
    EXPECT_EQ(Blocks(), (std::vector<int>{60200, 30000}));
}

TEST_F(SpeakPhonemesTest, UnitLargerThanTheBufferIsPlayedWhole) {
    SpeakPhonemes("[uge]", 0);
    // The 65535-sample unit is split into 63956 and 1579 samples, and each block ends in 128:
    // 63955 + 1 and 1578 + 1.
    EXPECT_EQ(Played(), (Runs{{7, 63955}, {128, 1}, {7, 65535 - 63956 - 1}, {128, 1}}));
    EXPECT_EQ(Blocks(), (std::vector<int>{63956, 65535 - 63956}));
}

TEST_F(SpeakPhonemesTest, NothingIsPlayedBeforeTheStart) {
    CloseDiphoneSynth();
    SpeakPhonemes("[ka/za][bo]", 0);
    EXPECT_TRUE(Played().empty());
    EXPECT_TRUE(Blocks().empty());
}

}  // namespace
