// Finding the samples in wave images, and CutSpeech, on bytes built here.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "speech_fixture.h"

namespace speechtest {
namespace {

// Writes value into the four bytes from at, low byte first. 0xFFFFFFF0 becomes F0 FF FF FF. The
// image must already hold at + 4 bytes.
void PutAt(std::vector<std::uint8_t>& image, std::size_t at, std::uint32_t value) {
    for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// One image and what FindWaveImageData should make of it. Offset and size are checked only for
// playable images.
struct ImageCase {
    const char* name;
    std::vector<std::uint8_t> image;
    bool playable;
    std::size_t offset;  // of the samples
    std::size_t size;
};

// The plain image puts RIFF at 0, the fmt id at 12, the format size at 16, the data id at 36, the
// data size at 40 and the samples at 44. Each case below breaks one of these.
std::vector<ImageCase> ImageCases() {
    std::vector<ImageCase> cases;
    std::vector<std::uint8_t> plain = WaveImage(Samples(10));
    cases.push_back({"plain", plain, true, 44, 10});
    std::vector<std::uint8_t> lower = plain;
    std::memcpy(lower.data(), "riff", 4);
    std::memcpy(lower.data() + 12, "FMT ", 4);
    cases.push_back({"ids in any case", lower, true, 44, 10});
    std::vector<std::uint8_t> noRiff = plain;
    noRiff[0] = 'X';
    cases.push_back({"no RIFF", noRiff, false, 0, 0});
    std::vector<std::uint8_t> noFmt = plain;
    noFmt[12] = 'X';
    cases.push_back({"no fmt", noFmt, false, 0, 0});
    WaveLayout shortBody;
    shortBody.formatSize = 14;
    cases.push_back({"format body too short", WaveImage(Samples(10), shortBody), false, 0, 0});
    std::vector<std::uint8_t> hugeFormat = plain;
    PutAt(hugeFormat, 16, 0xFFFFFFF0u);
    cases.push_back({"format body past the end", hugeFormat, false, 0, 0});
    WaveLayout odd;
    // Expected offset: LIST is an 8-byte head plus 3 bytes, 11, with no pad byte to make it even.
    // fact is 8 plus 4, 12. So the samples start at 44 + 11 + 12 = 67.
    odd.chunksBefore = {{"LIST", 3}, {"fact", 4}};
    cases.push_back(
        {"odd chunk, no pad byte", WaveImage(Samples(10), odd), true, 44 + 11 + 12, 10});
    std::vector<std::uint8_t> longData = plain;
    PutAt(longData, 40, 0xFFFFFFFFu);
    // The size given is the 10 bytes actually present, not the claimed 0xFFFFFFFF.
    cases.push_back({"data claims more than there is", longData, true, 44, 10});
    std::vector<std::uint8_t> noData = plain;
    std::memcpy(noData.data() + 36, "dat!", 4);
    cases.push_back({"no data chunk", noData, false, 0, 0});
    // The format chunk ends at 36, so with the odd layout the LIST head starts there.
    std::vector<std::uint8_t> hugeChunk = WaveImage(Samples(10), odd);
    PutAt(hugeChunk, 40, 0xFFFFFFF0u);  // the LIST chunk's size
    cases.push_back({"chunk past the end", hugeChunk, false, 0, 0});
    // 35 bytes stop one short of the 36 bytes that the RIFF and format heads take. 40 bytes keep
    // the data id but cut off its size field.
    std::vector<std::uint8_t> headOnly(plain.begin(), plain.begin() + 35);
    cases.push_back({"shorter than a format", headOnly, false, 0, 0});
    std::vector<std::uint8_t> cutHead(plain.begin(), plain.begin() + 40);
    cases.push_back({"data head cut", cutHead, false, 0, 0});
    return cases;
}

TEST(WaveImageTest, FindsTheSamplesOnlyInsideTheImage) {
    for (ImageCase& c : ImageCases()) {
        WaveImageData data;
        bool found = FindWaveImageData(c.image.data(), c.image.size(), data);
        EXPECT_EQ(found, c.playable) << c.name;
        if (!found || !c.playable) continue;
        // Measured from the image's own start, so samples must point into the given bytes.
        EXPECT_EQ(data.samples - c.image.data(), static_cast<std::ptrdiff_t>(c.offset)) << c.name;
        EXPECT_EQ(data.size, c.size) << c.name;
        EXPECT_EQ(data.rate, 11025) << c.name;
        EXPECT_EQ(data.bits, 8) << c.name;
        EXPECT_EQ(data.channels, 1) << c.name;
    }
}

// A pulse every `period` samples on silence, starting at sample 0.
std::vector<std::uint8_t> Pulses(std::size_t n, std::size_t period) {
    // 128 is silence in unsigned 8-bit samples and 250 a pulse. With n = 999 and period 80, pulses
    // fall at 0, 80, ..., 960, thirteen in all.
    std::vector<std::uint8_t> s(n, 128);
    for (std::size_t i = 0; i < n; i += period) s[i] = 250;
    return s;
}

TEST(CutSpeechTest, ShortBlocksAreLeftWhole) {
    std::vector<std::uint8_t> block = Pulses(999, 80);
    std::vector<std::uint8_t> before = block;
    EXPECT_EQ(CutSpeech(block.data(), block.size(), 8, 11025), 999u);
    EXPECT_EQ(block, before);
}

TEST(CutSpeechTest, SixteenBitSamplesBecomeTheirHighByteWithTheSignFlipped) {
    std::vector<std::uint8_t> block{0x34, 0x12, 0xFF, 0xFF, 0x00, 0x80, 0x00, 0x7F, 0x55};
    // Nine bytes give four little-endian samples, and the odd last byte is dropped. 0x1234 keeps
    // 0x12 and flips its top bit to 0x92, 0xFFFF gives 0x7F, 0x8000 gives 0x00 and 0x7F00 gives
    // 0xFF.
    EXPECT_EQ(CutSpeech(block.data(), block.size(), 16, 11025), 4u);
    EXPECT_EQ(std::vector<std::uint8_t>(block.begin(), block.begin() + 4),
              (std::vector<std::uint8_t>{0x92, 0x7F, 0x00, 0xFF}));
}

TEST(CutSpeechTest, DropsEveryOtherPitchPeriodAndKeepsTheStart) {
    struct Case {
        int rate;
        std::size_t period, firstPeak;
    };
    // In both cases firstPeak is three periods in, the fourth pulse; everything up to it must be
    // left as it was.
    for (Case c : {Case{11025, 80, 240}, Case{22050, 320, 960}}) {
        std::vector<std::uint8_t> block = Pulses(20000, c.period);
        std::vector<std::uint8_t> before = block;
        std::size_t kept = CutSpeech(block.data(), block.size(), 8, c.rate);
        // Dropping every other period should keep about half: more than 8000 and fewer than 12000
        // of the 20000 samples.
        EXPECT_GT(kept, 20000u * 4 / 10) << c.rate;
        EXPECT_LT(kept, 20000u * 6 / 10) << c.rate;
        EXPECT_TRUE(std::equal(block.begin(), block.begin() + c.firstPeak + 1, before.begin()))
            << c.rate;
        // The kept periods are whole: from one pulse to the next.
        std::size_t pulses =
            static_cast<std::size_t>(std::count(block.begin(), block.begin() + kept, 250));
        // Whole periods each bring their own pulse, so a kept run of 10000 samples at period 80
        // must hold more than 125 pulses.
        EXPECT_GT(pulses, kept / c.period) << c.rate;
    }
}

TEST(CutSpeechTest, BlocksWithoutPeaksOrShorterThanTheWindowsEnd) {
    for (int rate : {11025, 22050}) {
        for (std::size_t n : {1000u, 1100u, 1319u, 5000u}) {
            std::vector<std::uint8_t> silent(n, 0);
            // Neither all-zero nor flat blocks have peaks. The only demand is a count no larger
            // than the input.
            EXPECT_LE(CutSpeech(silent.data(), n, 8, rate), n) << rate << " " << n;
            std::vector<std::uint8_t> flat(n, 128);
            EXPECT_LE(CutSpeech(flat.data(), n, 8, rate), n) << rate << " " << n;
        }
    }
}

}  // namespace
}  // namespace speechtest
