// The wave output seen through the headless device's audio log and capture file.
#include <climits>

#include "platform/os/clock.h"
#include "speech_fixture.h"

namespace speechtest {
namespace {

using WaveOutputTest = SpeechTest;

// The data-chunk size of a generated file, and the "block N" log lines its playback must produce,
// in order.
struct BlockCase {
    std::size_t dataBytes;
    std::vector<std::string> blocks;
};

// Lets gtest name each parameter by its byte count.
void PrintTo(const BlockCase& c, std::ostream* out) {
    *out << c.dataBytes << " bytes";
}

class WaveFileBlocksTest : public SpeechTest, public ::testing::WithParamInterface<BlockCase> {};

// The log starts with the file line even when nothing plays. open and close appear only when there
// is data.
TEST_P(WaveFileBlocksTest, DataChunkIsPlayedInTheseBlocks) {
    fs::path file = WaveFile("blocks.wav", Samples(GetParam().dataBytes));
    EXPECT_EQ(PlayWaveFile(file.string()), 0);
    std::vector<std::string> log = Log();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log[0], "file " + file.string());
    EXPECT_EQ(Blocks(), GetParam().blocks);
    if (GetParam().blocks.empty()) return;  // nothing to play: the device is not opened
    ASSERT_GE(log.size(), 2u);
    EXPECT_EQ(log[1], "open 11025 8 1");
    EXPECT_EQ(log.back(), "close");
}

// Blocks hold at most 65534 bytes, and the last holds at least 256. When the tail would be
// shorter, the block before gives up 256 bytes. So 65600 is 65278 + 322 and 65789 is 65278 + 511,
// while 65790 leaves a tail of exactly 256. A lone 100-byte file is padded to 256.
INSTANTIATE_TEST_SUITE_P(Sizes, WaveFileBlocksTest,
                         ::testing::Values(BlockCase{65600, {"block 65278", "block 322"}},
                                           BlockCase{70000, {"block 65534", "block 4466"}},
                                           BlockCase{65789, {"block 65278", "block 511"}},
                                           BlockCase{65790, {"block 65534", "block 256"}},
                                           BlockCase{65534, {"block 65534"}},
                                           BlockCase{131068, {"block 65534", "block 65534"}},
                                           BlockCase{100, {"block 256"}}, BlockCase{0, {}}));

// The sample size, the byte that silence is padded with in that format, and whether the last data
// byte is expected to read 128.
struct PaddingCase {
    int bits;
    std::uint8_t pad;
    bool lastSampleMid;
};

void PrintTo(const PaddingCase& c, std::ostream* out) {
    *out << c.bits << "-bit";
}

class ShortBlockTest : public SpeechTest, public ::testing::WithParamInterface<PaddingCase> {};

TEST_P(ShortBlockTest, IsPaddedWithSilenceToTheLeastLength) {
    // Removed first, so a capture left by an earlier run cannot pass the size check.
    fs::path capture = log_.string() + ".wav";
    fs::remove(capture);
    ::setenv("KELMAR_AUDIO_CAPTURE", capture.c_str(), 1);
    WaveLayout layout;
    layout.bits = GetParam().bits;
    EXPECT_EQ(PlayWaveFile(WaveFile("short.wav", Samples(100, 200), layout).string()), 0);
    std::vector<std::uint8_t> wav = ReadBytes(capture);
    // 100 data bytes come out as a 44-byte header and one 256-byte block. Byte 34 is the bits
    // field, and bytes 40 and 41 hold the data size.
    ASSERT_EQ(wav.size(), 44u + 256u);
    EXPECT_EQ(wav[34], GetParam().bits);
    EXPECT_EQ(wav[40] | (wav[41] << 8), 256);
    const std::uint8_t* played = wav.data() + 44;
    EXPECT_EQ(played[98], 200);
    EXPECT_EQ(played[99], GetParam().lastSampleMid ? 128 : 200);
    // From byte 100 on there is only padding: 128 for 8-bit, 0 for 16-bit. In 16-bit, byte 99 is
    // the high byte of the fiftieth sample and stays 200.
    for (int i = 100; i < 256; ++i) ASSERT_EQ(played[i], GetParam().pad) << "byte " << i;
}

INSTANTIATE_TEST_SUITE_P(Formats, ShortBlockTest,
                         ::testing::Values(PaddingCase{8, 128, true}, PaddingCase{16, 0, false}));

// A key already waiting stops the file before the device is opened, so the log stays empty. The
// key is not consumed.
TEST_F(WaveOutputTest, KeyWaitingBeforeAFilePlaysNothingAndStaysQueued) {
    fs::path file = WaveFile("key.wav", Samples(1000));
    TypeKey('q');
    EXPECT_EQ(PlayWaveFile(file.string()), 0);
    EXPECT_TRUE(Log().empty());
    ASSERT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyCode(), 'q');
}

TEST_F(WaveOutputTest, FilesThatCannotBePlayedGiveMinusOne) {
    fs::path truncated = TestFolder() / "waves" / "truncated.wav";
    std::vector<std::uint8_t> image = WaveImage(Samples(10));
    image.resize(30);
    WriteBytes(truncated, image);
    fs::path notRiff = TestFolder() / "waves" / "notriff.wav";
    image = WaveImage(Samples(10));
    image[0] = 'X';
    WriteBytes(notRiff, image);
    WaveLayout shortFormat;
    shortFormat.formatSize = 14;
    // A missing file, one cut to 30 bytes, one not starting with RIFF and one with a 14-byte
    // format body each give -1 before any block is queued.
    for (const fs::path& file : {TestFolder() / "waves" / "missing.wav", truncated, notRiff,
                                 WaveFile("shortfmt.wav", Samples(10), shortFormat)}) {
        EXPECT_EQ(PlayWaveFile(file.string()), -1) << file;
    }
    EXPECT_TRUE(Blocks().empty());
}

TEST_F(WaveOutputTest, FormatsTheDeviceCannotTakeGiveItsCodeAndPlayNothing) {
    struct Case {
        int rate, bits, channels;
    };
    // The last one's bytes per second do not fit the format's 32-bit field.
    for (Case c :
         {Case{11025, 12, 1}, Case{0, 8, 1}, Case{11025, 8, 3}, Case{1717987698, 16, 1109}}) {
        WaveLayout layout;
        layout.rate = c.rate;
        layout.bits = c.bits;
        layout.channels = c.channels;
        EXPECT_EQ(PlayWaveFile(WaveFile("format.wav", Samples(300), layout).string()), 32)
            << c.rate << " " << c.bits << " " << c.channels;
    }
    EXPECT_TRUE(Blocks().empty());
    EXPECT_EQ(WaveBlocksInFlight(), 0);
}

TEST_F(WaveOutputTest, OddAndOversizedChunksBeforeTheDataAreSkipped) {
    WaveLayout layout;
    layout.formatSize = 70001;  // larger than the file buffer
    // An odd LIST chunk, a 100000-byte junk chunk and a 70001-byte format body must all be stepped
    // over to reach the 700 samples.
    layout.chunksBefore = {{"LIST", 3}, {"junk", 100000}, {"fact", 4}};
    EXPECT_EQ(PlayWaveFile(WaveFile("chunks.wav", Samples(700), layout).string()), 0);
    EXPECT_EQ(Blocks(), std::vector<std::string>{"block 700"});
}

TEST_F(WaveOutputTest, DataChunkLongerThanTheFilePlaysWhatIsThere) {
    std::vector<std::uint8_t> image = WaveImage(Samples(70000));
    // Cutting 60000 bytes from 44 + 70000 leaves 10000 samples after the header. They play as one
    // block, yet the call returns -1.
    image.resize(image.size() - 60000);  // the chunk still claims 70000 bytes
    fs::path file = TestFolder() / "waves" / "cut.wav";
    WriteBytes(file, image);
    EXPECT_EQ(PlayWaveFile(file.string()), -1);
    EXPECT_EQ(Blocks(), std::vector<std::string>{"block 10000"});
}

TEST_F(WaveOutputTest, RapidPlaybackOpensAtOneAndAHalfTimesTheRate) {
    WaveOutputSwitches().RapidPlayback = true;
    EXPECT_EQ(PlayWaveFile(WaveFile("rapid.wav", Samples(500)).string()), 0);
    // 11025 × 1.5 = 16537.5, and the device is opened at 16537.
    EXPECT_EQ(LinesStarting(Log(), {"open"}), std::vector<std::string>{"open 16537 8 1"});
}

struct CutCase {
    int rate, bits, channels;
    std::size_t bytes;
    std::string open;
    bool shortened;
};

void PrintTo(const CutCase& c, std::ostream* out) {
    *out << c.open;
}

class CutPlaybackTest : public SpeechTest, public ::testing::WithParamInterface<CutCase> {};

// A voiced sound: a pulse every 100 samples on silence.
std::vector<std::uint8_t> PulseTrain(std::size_t bytes, int bits) {
    std::vector<std::uint8_t> data(bytes, bits == 8 ? 128 : 0);
    std::size_t step = bits == 8 ? 100 : 200;
    for (std::size_t i = 0; i + 1 < bytes; i += step) {
        if (bits == 8)
            data[i] = 250;
        else
            data[i + 1] = 0x70;  // a high 16-bit sample
    }
    return data;
}

TEST_P(CutPlaybackTest, ShortensOnlyMonoSpeech) {
    const CutCase& c = GetParam();
    WaveOutputSwitches().CutPlayback = true;
    WaveLayout layout;
    layout.rate = c.rate;
    layout.bits = c.bits;
    layout.channels = c.channels;
    EXPECT_EQ(PlayWaveFile(WaveFile("cut.wav", PulseTrain(c.bytes, c.bits), layout).string()), 0);
    EXPECT_EQ(LinesStarting(Log(), {"open"}), std::vector<std::string>{c.open});
    std::vector<std::string> blocks = Blocks();
    ASSERT_EQ(blocks.size(), 1u);
    std::size_t played = std::stoul(blocks[0].substr(6));
    // 16-bit mono is played as 8-bit, one byte per sample, so 40000 bytes count as 20000 samples.
    // The other formats are counted in bytes.
    std::size_t samples = c.bits == 16 && c.channels == 1 ? c.bytes / 2 : c.bytes;
    if (c.shortened) {
        // A cut keeps between a third and three quarters: for 20000 samples, more than 6666 and
        // fewer than 15000.
        EXPECT_LT(played, samples * 3 / 4);
        EXPECT_GT(played, samples / 3);
    } else {
        EXPECT_EQ(played, samples);
    }
}

// 999 bytes are left whole, and 16-bit stereo is neither converted nor cut.
INSTANTIATE_TEST_SUITE_P(Formats, CutPlaybackTest,
                         ::testing::Values(CutCase{22050, 16, 1, 40000, "open 22050 8 1", true},
                                           CutCase{11025, 8, 1, 20000, "open 11025 8 1", true},
                                           CutCase{11025, 8, 1, 999, "open 11025 8 1", false},
                                           CutCase{22050, 16, 2, 40000, "open 22050 16 2", false}));

TEST_F(WaveOutputTest, SameFormatKeepsTheDeviceOpenAndANewFormatReopensIt) {
    std::vector<std::uint8_t> a = WaveImage(Samples(300));
    std::vector<std::uint8_t> b = WaveImage(Samples(400));
    WaveLayout other;
    other.rate = 22050;
    std::vector<std::uint8_t> c = WaveImage(Samples(500), other);
    PlayWaveBuffer(a.data(), a.size());
    PlayWaveBuffer(b.data(), b.size());
    PlayWaveBuffer(c.data(), c.size());
    // Waits until all three have played, so that the final close is in the log.
    while (WavePlaying()) {
    }
    // a and b share 11025 Hz 8-bit mono, so the device stays open between them. c at 22050 Hz
    // closes it and opens it again.
    EXPECT_EQ(Log(), (std::vector<std::string>{"open 11025 8 1", "block 300", "block 400", "close",
                                               "open 22050 8 1", "block 500", "close"}));
}

TEST_F(WaveOutputTest, DeviceInUseIsRetriedForAboutTenSeconds) {
    std::uint64_t start = plat::TickCount();
    ::setenv("KELMAR_AUDIO_BUSY", "3", 1);
    EXPECT_EQ(PlayWaveFile(WaveFile("busy.wav", Samples(300)).string()), 0);
    EXPECT_EQ(Blocks(), std::vector<std::string>{"block 300"});
    EXPECT_GE(plat::TickCount() - start, 300u);

    // Clears the log so that Blocks sees only the second attempt.
    fs::remove(log_);
    start = plat::TickCount();
    ::setenv("KELMAR_AUDIO_BUSY", "100", 1);
    // At 100, the output gives up after at least 9900 ms, returns 4 and queues nothing.
    EXPECT_EQ(PlayWaveFile(WaveFile("busy.wav", Samples(300)).string()), 4);
    EXPECT_TRUE(Blocks().empty());
    EXPECT_GE(plat::TickCount() - start, 9900u);
}

TEST_F(WaveOutputTest, KeyWaitingWhenSamplesAreQueuedStopsThemAndStaysQueued) {
    // Three full blocks of samples. The waiting key must stop them before any is logged, and the
    // device is closed at the end.
    std::vector<std::uint8_t> image = WaveImage(Samples(3 * 65534));
    TypeKey('x');
    PlayWaveBuffer(image.data(), image.size());
    EXPECT_TRUE(Blocks().empty());
    EXPECT_EQ(WaveBlocksInFlight(), 0);
    EXPECT_EQ(Log().back(), "close");
    ASSERT_TRUE(KeyAvailable());
    EXPECT_EQ(ReadKeyCode(), 'x');
}

TEST_F(WaveOutputTest, NotificationsForBlocksThatAreNotOursAreIgnored) {
    std::uint8_t stranger[64] = {};
    // Neither a buffer that was never lent nor a null address may change the in-flight count.
    WaveBlockDone(1, reinterpret_cast<std::intptr_t>(stranger));
    WaveBlockDone(1, 0);
    EXPECT_EQ(WaveBlocksInFlight(), 0);
}

}  // namespace
}  // namespace speechtest
