// Cost of CutSpeech, which shortens every mono block while cut playback is on: 65534-byte blocks
// of speech-like sound (voiced stretches with a moving pitch, hiss, pauses), 8-bit at 11025
// samples per second as the recordings and the diphone voice give, and 16-bit at 16000 as the
// TTS engine gives. CutSpeech works in place, so each round starts from a fresh copy; the copy
// alone is timed too.
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <vector>

#include "speech/wave.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr std::size_t kBlock = 65534;
constexpr double kPi = 3.14159265358979323846;

// One value per sample, -1 to 1: a glottal pulse train through two damped resonances for voiced
// stretches (pitch drifting between 95 and 150 Hz), noise for fricatives, near silence between.
std::vector<double> SpeechLike(std::size_t count, int rate) {
    std::vector<double> out(count);
    std::mt19937 noise(7);
    std::uniform_real_distribution<double> hiss(-1.0, 1.0);
    double phase = 0, f1 = 0, f1v = 0, f2 = 0, f2v = 0;
    for (std::size_t i = 0; i < count; ++i) {
        double t = static_cast<double>(i) / rate;
        int segment = static_cast<int>(t / 0.18) % 5;  // syllable-sized stretches
        double pitch = 122 + 28 * std::sin(2 * kPi * 0.7 * t);
        phase += pitch / rate;
        double excitation = 0;
        if (segment <= 2 && phase >= 1.0) excitation = 1.0;  // voiced
        if (phase >= 1.0) phase -= 1.0;
        // Two resonators near 700 and 1800 Hz.
        auto resonate = [rate](double& y, double& v, double in, double hz, double damping) {
            double w = 2 * kPi * hz / rate;
            v = v * (1 - damping) - w * y + in;
            y += w * v;
            return y;
        };
        double voiced = resonate(f1, f1v, excitation, 700, 0.05) * 0.05 +
                        resonate(f2, f2v, excitation, 1800, 0.08) * 0.03;
        double sample = segment == 3   ? 0.25 * hiss(noise)
                        : segment == 4 ? 0.01 * hiss(noise)
                                       : voiced;
        out[i] = std::fmax(-1.0, std::fmin(1.0, sample));
    }
    return out;
}

std::vector<std::uint8_t> Bytes8(const std::vector<double>& s) {
    std::vector<std::uint8_t> b(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) b[i] = static_cast<std::uint8_t>(128 + 120 * s[i]);
    return b;
}

std::vector<std::uint8_t> Bytes16(const std::vector<double>& s) {
    std::vector<std::uint8_t> b(s.size() * 2);
    for (std::size_t i = 0; i < s.size(); ++i) {
        auto v = static_cast<std::int16_t>(30000 * s[i]);
        b[2 * i] = static_cast<std::uint8_t>(v & 0xFF);
        b[2 * i + 1] = static_cast<std::uint8_t>((v >> 8) & 0xFF);
    }
    return b;
}

struct Figures {
    double cutMicros;   // per block, copy included
    double copyMicros;  // per block, the copy alone
    double kept;        // samples kept / samples in
};

Figures Measure(const std::vector<std::uint8_t>& sound, int bits, int rate, int rounds) {
    const std::size_t blocks = sound.size() / kBlock;
    std::vector<std::uint8_t> work(kBlock);
    std::size_t keptSamples = 0;
    auto start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        const std::uint8_t* from = sound.data() + (r % blocks) * kBlock;
        std::memcpy(work.data(), from, kBlock);
        keptSamples += CutSpeech(work.data(), kBlock, bits, rate);
    }
    double cut = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        std::memcpy(work.data(), sound.data() + (r % blocks) * kBlock, kBlock);
        // The copy must happen as it does before CutSpeech, not be folded away.
        asm volatile("" : : "r"(work.data()) : "memory");
    }
    double copy = std::chrono::duration<double, std::micro>(Clock::now() - start).count();
    double samplesIn = static_cast<double>(rounds) * (bits == 16 ? kBlock / 2 : kBlock);
    return {cut / rounds, copy / rounds, static_cast<double>(keptSamples) / samplesIn};
}

void Report(const char* what, const Figures& f, int bits, int rate) {
    double mbPerSecond = kBlock / (f.cutMicros - f.copyMicros);  // bytes per microsecond = MB/s
    double samples = bits == 16 ? kBlock / 2.0 : kBlock;
    std::printf(
        "%s: %.1f us per 65534-byte block (copy %.1f us), %.0f MB/s, %.0fx real time, "
        "%.0f%% of the samples kept\n",
        what, f.cutMicros - f.copyMicros, f.copyMicros, mbPerSecond,
        samples / rate * 1e6 / (f.cutMicros - f.copyMicros), 100 * f.kept);
}

}  // namespace

int main() {
    const int rounds = 4000;
    std::vector<std::uint8_t> s8 = Bytes8(SpeechLike(8 * kBlock, 11025));
    std::vector<std::uint8_t> s16 = Bytes16(SpeechLike(4 * kBlock, 16000));
    Measure(s8, 8, 11025, 50);  // warm up
    Report("CutSpeech 8-bit 11025 Hz", Measure(s8, 8, 11025, rounds), 8, 11025);
    Report("CutSpeech 16-bit 16000 Hz", Measure(s16, 16, 16000, rounds), 16, 16000);
    return 0;
}
