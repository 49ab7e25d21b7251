// CutSpeech: shortens mono speech by dropping about every other pitch period. The pitch stays;
// the speech gets quicker.
#include <cstdint>

#include "speech/wave.h"

namespace {

constexpr std::size_t kShortest = 1000;  // shorter blocks are left whole
constexpr std::uint8_t kMid = 128;
constexpr int kTailTolerance = 20;

struct CutWindow {
    std::size_t start, period, window;
};

// The position of the largest sample in [from, to] (to cut to the block), the first of equal
// maxima; `none` when no sample there is above 0.
std::size_t PeakIn(const std::uint8_t* s, std::size_t n, std::size_t from, std::size_t to,
                   std::size_t none) {
    if (to >= n) to = n - 1;
    std::size_t peak = none;
    std::uint8_t largest = 0;
    for (std::size_t i = from; i <= to; ++i) {
        if (s[i] > largest) {
            largest = s[i];
            peak = i;
        }
    }
    return peak;
}

std::size_t NarrowTo8Bits(std::uint8_t* block, std::size_t length) {
    std::size_t n = length / 2;
    for (std::size_t i = 0; i < n; ++i) block[i] = block[2 * i + 1] ^ 0x80;
    return n;
}

}  // namespace

std::size_t CutSpeech(std::uint8_t* block, std::size_t length, int bits, int rate) {
    std::size_t n = bits == 16 ? NarrowTo8Bits(block, length) : length;
    if (n < kShortest) return n;
    CutWindow w = rate == 11025 ? CutWindow{200, 80, 50} : CutWindow{800, 320, 200};
    std::size_t step = w.period + w.window;
    std::size_t src = PeakIn(block, n, w.start, w.start + step, w.start);
    std::size_t dst = src;
    while (n > 2 * step && n - 2 * step > src) {
        // A window with no sample above 0 gives its own start, so the walk always moves on.
        std::size_t p1 = PeakIn(block, n, src + w.period, src + step, src + w.period);
        std::size_t p2 = PeakIn(block, n, p1 + w.period, p1 + step, p1 + w.period);
        std::size_t kept = p2 - p1 + 1;
        for (std::size_t i = 0; i < kept; ++i) block[dst + i] = block[p1 + i];
        dst += kept;
        src = p2;
    }
    while (src < n && (block[dst] > kMid + kTailTolerance || block[dst] < kMid - kTailTolerance)) {
        block[dst++] = block[src++];
    }
    return dst;
}
