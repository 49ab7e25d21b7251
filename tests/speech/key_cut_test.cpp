// A key always cuts sound: the real kelmar-speak program plays while its key script presses a key,
// and the audio log shows what the device was given after it. A `wait` in the script holds the key
// back until that much time has passed: real time (KELMAR_REALTIME=1) where the sound must still
// be playing when the key comes, the virtual clock where the key must come between two blocks.
#include <algorithm>

#include "speak_runner.h"
#include "voice_fixture.h"

namespace speechtest {
namespace {

struct SpeakRun {
    int status = -1;
    std::vector<std::string> log;  // the device events, without "file" lines
    std::string errors;
};

class KeyCutTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = TestFolder() / (std::string("keycut_") + test->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::ofstream(folder_ / "KELMAR.INI") << MakeTestVoice(folder_ / "voz");
    }
    void TearDown() override { fs::remove_all(folder_); }

    // kelmar-speak with these arguments and keys; windir holds the KELMAR.INI to use.
    SpeakRun Run(const std::string& args, const std::string& keys, bool realTime,
                 const fs::path& windir, const std::string& stuckAfter = "") {
        const fs::path log = folder_ / "audio.log";
        std::ofstream(folder_ / "keys.txt") << keys;
        SpeakCall call{args,
                       {{"KELMAR_WINDIR", windir.string()},
                        {"KELMAR_KEYS", (folder_ / "keys.txt").string()},
                        {"KELMAR_AUDIO_LOG", log.string()}}};
        if (realTime) call.env.push_back({"KELMAR_REALTIME", "1"});
        if (!stuckAfter.empty()) call.env.push_back({"KELMAR_AUDIO_STUCK", stuckAfter});
        SpeakRun run;
        SpeakResult result = RunSpeakProgram(folder_, call);
        run.status = result.status;
        run.errors = result.errors;
        run.log = LinesStarting(ReadLines(log), {"open", "block", "reset", "close"});
        return run;
    }

    fs::path Wave(const std::string& name, std::size_t samples) {
        fs::path path = folder_ / name;
        WriteBytes(path, WaveImage(Samples(samples)));
        return path;
    }

    // kelmar-speak's arguments for a file of `samples`, then a short one that must play after it.
    std::string FileThenNext(const std::string& name, std::size_t samples) {
        return "--file " + Quoted(Wave(name, samples).string()) + " --file " +
               Quoted(Wave("next.wav", 3000).string());
    }

    fs::path folder_;
};

std::size_t Count(const std::vector<std::string>& log, const std::string& word) {
    return static_cast<std::size_t>(std::count_if(
        log.begin(), log.end(), [&](const std::string& l) { return l.rfind(word, 0) == 0; }));
}

// The device was reset, and was given nothing after the reset.
void ExpectCutByTheKey(const std::vector<std::string>& log, const std::string& what) {
    auto reset = std::find(log.begin(), log.end(), "reset");
    ASSERT_NE(reset, log.end()) << what << ": no reset";
    for (auto it = reset; it != log.end(); ++it)
        EXPECT_EQ(it->rfind("block", 0), std::string::npos)
            << what << ": " << *it << " after reset";
}

std::size_t BlockBytes(const std::vector<std::string>& log) {
    std::size_t bytes = 0;
    for (const std::string& line : log)
        if (line.rfind("block ", 0) == 0) bytes += std::stoul(line.substr(6));
    return bytes;
}

struct FileCut {
    const char* what;
    std::size_t samples;  // at 11025 a second
    std::size_t blocksBeforeTheKey;
};

// The key comes 300 ms into a sound that lasts seconds: while PlayWaveFile waits for its last
// block, and while it waits for a free buffer with four blocks queued ahead.
TEST_F(KeyCutTest, KeyWhileAFileIsPlayingResetsTheDevice) {
    const std::vector<FileCut> cases{
        {"one block, final wait", 22050, 1},
        {"six blocks, wait for a free buffer", 6 * 65534, 4},
    };
    for (const FileCut& c : cases) {
        fs::path wave = Wave("long.wav", c.samples);
        SpeakRun run = Run("--file " + Quoted(wave.string()), "wait 300\nkey a\n", true, folder_);
        EXPECT_EQ(run.status, 0) << c.what;
        EXPECT_EQ(Count(run.log, "block"), c.blocksBeforeTheKey) << c.what;
        ExpectCutByTheKey(run.log, c.what);
    }
}

// On the virtual clock each block has played as soon as it is given: a key due after the first
// block's time is seen between the file's blocks, and no later block of the file is read.
TEST_F(KeyCutTest, KeyBetweenTheBlocksOfAFileEndsIt) {
    fs::path wave = Wave("long.wav", 3 * 65534);  // about six seconds a block
    SpeakRun whole = Run("--file " + Quoted(wave.string()), "", false, folder_);
    EXPECT_EQ(Count(whole.log, "block"), 3u);
    SpeakRun cut = Run("--file " + Quoted(wave.string()), "wait 3000\nkey a\n", false, folder_);
    EXPECT_EQ(cut.status, 0);
    EXPECT_EQ(Count(cut.log, "block"), 1u);
    // And the next sound asked for after the key is not played either: the key is still there.
    SpeakRun two = Run("--file " + Quoted(wave.string()) + " --file " + Quoted(wave.string()),
                       "wait 3000\nkey a\n", false, folder_);
    EXPECT_EQ(Count(two.log, "block"), 1u);
}

// The diphone synthesizer assembles a long text a buffer at a time; a key while a buffer plays
// stops the assembly, so nothing more of the text reaches the device.
TEST_F(KeyCutTest, KeyDuringSpeechStopsTheSynthesizer) {
    const char* share = std::getenv("KELMAR_SHARE_DIR");
    ASSERT_NE(share, nullptr);
    std::string text;
    for (int i = 0; i < 40; ++i) text += "a casa amarela fica perto do mercado municipal ";
    const std::string args = "--text " + Quoted(text);
    SpeakRun whole = Run(args, "", false, share);
    ASSERT_GT(Count(whole.log, "block"), 2u) << "the text must fill the buffer more than once";
    SpeakRun cut = Run(args, "wait 300\nkey a\n", true, share);
    EXPECT_EQ(cut.status, 0);
    ExpectCutByTheKey(cut.log, "speech");
    EXPECT_LT(BlockBytes(cut.log), BlockBytes(whole.log) / 2);
}

// A device that stops handing blocks back (a stuck sound card) must not hold the program: about
// two seconds after the oldest block should have been played, the wait for a free buffer gives
// up, resets the device, drops the rest of that sound (kelmar-speak, asked for the file, says it
// was not played and ends with a failure) and goes on; the next sound opens the device again.
TEST_F(KeyCutTest, StuckDeviceIsResetAndTheNextSoundPlays) {
    const std::string args = FileThenNext("long.wav", 8 * 65534);
    SpeakRun run = Run(args, "", false, folder_, "2");
    EXPECT_NE(run.status, 0);
    const std::vector<std::string> expected{"open 11025 8 1", "block 65534", "block 65534",
                                            "block 65534",    "block 65534", "block 65534",
                                            "block 65534",    "reset",       "close",
                                            "open 11025 8 1", "block 3000",  "close"};
    EXPECT_EQ(run.log, expected);
    EXPECT_NE(run.errors.find("sound device stopped playing"), std::string::npos) << run.errors;
    EXPECT_NE(run.errors.find("long.wav: the sound device refused it"), std::string::npos)
        << run.errors;
    // A device that plays is never taken for a stuck one.
    SpeakRun played = Run(args, "", false, folder_);
    EXPECT_EQ(played.status, 0);
    EXPECT_EQ(Count(played.log, "block"), 9u);
    EXPECT_EQ(Count(played.log, "reset"), 0u);
    EXPECT_EQ(played.errors.find("stopped playing"), std::string::npos) << played.errors;
}

// The end of a sound is waited for until the device hands its last block back, and the wait
// sleeps until a message comes: a stuck device sends none, yet the wait ends by itself about two
// seconds after the sound was due to end, with no key pressed.
TEST_F(KeyCutTest, StuckDeviceEndsTheWaitForTheLastBlocks) {
    const std::string args = FileThenNext("short.wav", 3 * 65534);
    SpeakRun run = Run(args, "", false, folder_, "1");
    EXPECT_NE(run.status, 0);
    const std::vector<std::string> expected{"open 11025 8 1", "block 65534", "block 65534",
                                            "block 65534",    "reset",       "close",
                                            "open 11025 8 1", "block 3000",  "close"};
    EXPECT_EQ(run.log, expected);
    EXPECT_NE(run.errors.find("short.wav: the sound device refused it"), std::string::npos)
        << run.errors;
}

// Run from a script (no window, no terminal), the program plays on a sound card in real time:
// a sound longer than the six buffers waits for the card like any other, and the card is not
// taken for a stuck one because the program's own clock stood still. SDL's disk driver is the
// card here; blocks of 44.1 kHz stereo last a third of a second.
TEST_F(KeyCutTest, LongSoundPlaysWholeWithoutWindowOrTerminal) {
    WaveLayout cd;
    cd.rate = 44100;
    cd.bits = 16;
    cd.channels = 2;
    const fs::path wave = folder_ / "long.wav";
    WriteBytes(wave, WaveImage(Samples(8 * 65536, 40), cd));
    SpeakCall call{"--file " + Quoted(wave.string()),
                   {{"KELMAR_WINDIR", folder_.string()},
                    {"SDL_AUDIODRIVER", "disk"},
                    {"SDL_DISKAUDIOFILE", (folder_ / "card.raw").string()}},
                   ""};
    SpeakResult result = RunSpeakProgram(folder_, call);
    EXPECT_EQ(result.status, 0) << result.errors;
    EXPECT_EQ(result.errors.find("stopped playing"), std::string::npos) << result.errors;
    EXPECT_GE(fs::file_size(folder_ / "card.raw"), 8u * 65536u);
}

}  // namespace
}  // namespace speechtest
