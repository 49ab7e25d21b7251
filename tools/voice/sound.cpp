/*
 * Converts synthesized 16-bit speech into 8-bit sound at kTargetRate: resampling through
 * libsamplerate, trimming silence, fading the ends, shortening time and writing a RIFF/WAVE file.
 * Each function takes or returns whole buffers and keeps no state, so the caller sets the order;
 * recordings resample, trim, compress, scale, fade and only then convert to bytes.
 */
#include "sound.h"

#include <samplerate.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <numbers>

std::vector<float> Resample(const std::vector<short>& samples, int rate, int toRate) {
    std::vector<float> in(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) in[i] = samples[i] / 32768.0f;
    if (rate == toRate || in.empty()) return in;
    double ratio = static_cast<double>(toRate) / rate;
    // The buffer holds the expected length plus 16 frames of slack, and only the frames
    // libsamplerate reports as generated are kept. Example: 1000 samples from 22050 Hz give a
    // 516-frame buffer. A failure returns an empty sound.
    std::vector<float> out(static_cast<size_t>(in.size() * ratio) + 16);
    SRC_DATA data{};
    data.data_in = in.data();
    data.input_frames = static_cast<long>(in.size());
    data.data_out = out.data();
    data.output_frames = static_cast<long>(out.size());
    data.src_ratio = ratio;
    if (src_simple(&data, SRC_SINC_MEDIUM_QUALITY, 1) != 0) return {};
    out.resize(static_cast<size_t>(data.output_frames_gen));
    return out;
}

std::vector<float> ResampleToTarget(const std::vector<short>& samples, int rate) {
    return Resample(samples, rate, kTargetRate);
}

long TargetPosition(long sample, int rate) {
    if (rate <= 0) return sample;
    // Example: sample 441 at 22050 Hz is 220.5 at 11025 and rounds to 221.
    return static_cast<long>(std::lround(static_cast<double>(sample) * kTargetRate / rate));
}

void TrimSilence(std::vector<float>& sound, float threshold, int margin) {
    auto loud = [threshold](float v) { return std::fabs(v) >= threshold; };
    auto first = std::find_if(sound.begin(), sound.end(), loud);
    if (first == sound.end()) {
        sound.clear();
        return;
    }
    // base() of the reverse iterator points one past the last loud sample. Example: loud samples
    // 300 to 699 of 1000 with a margin of 110 keep samples 190 to 809.
    auto last = std::find_if(sound.rbegin(), sound.rend(), loud).base();
    long begin = std::max(0L, static_cast<long>(first - sound.begin()) - margin);
    long end =
        std::min(static_cast<long>(sound.size()), static_cast<long>(last - sound.begin()) + margin);
    sound = std::vector<float>(sound.begin() + begin, sound.begin() + end);
}

void FadeEnds(std::vector<float>& sound, int rampSamples) {
    long n = static_cast<long>(sound.size());
    // Limiting the ramp to half the length keeps the two ramps from overlapping; with a ramp of at
    // least 1, the first and last samples are multiplied by 0.
    long ramp = std::min<long>(rampSamples, n / 2);
    for (long i = 0; i < ramp; ++i) {
        float g = static_cast<float>(i) / ramp;
        sound[i] *= g;
        sound[n - 1 - i] *= g;
    }
}

std::vector<std::uint8_t> ToUnsigned8(const std::vector<float>& sound) {
    std::vector<std::uint8_t> out(sound.size());
    for (size_t i = 0; i < sound.size(); ++i) {
        // 0 maps to 128, 1 to 255 and -1 to 1; anything beyond -1..1 is clamped.
        long v = std::lround(sound[i] * 127.0f) + 128;
        out[i] = static_cast<std::uint8_t>(std::clamp(v, 0L, 255L));
    }
    return out;
}

namespace {

void PutLittleEndian(std::vector<std::uint8_t>& out, unsigned long value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

void PutTag(std::vector<std::uint8_t>& out, const char* tag) {
    out.insert(out.end(), tag, tag + 4);
}

}  // namespace

bool WriteWave8(const std::string& path, const std::vector<std::uint8_t>& samples) {
    std::vector<std::uint8_t> file;
    unsigned long size = samples.size();
    PutTag(file, "RIFF");
    // The RIFF size counts everything after its own field: the 36 header bytes that follow it and
    // the data.
    PutLittleEndian(file, size + 36, 4);
    PutTag(file, "WAVE");
    PutTag(file, "fmt ");
    PutLittleEndian(file, 16, 4);
    PutLittleEndian(file, 1, 2);            // PCM
    PutLittleEndian(file, 1, 2);            // mono
    PutLittleEndian(file, kTargetRate, 4);  // samples per second
    PutLittleEndian(file, kTargetRate, 4);  // bytes per second
    PutLittleEndian(file, 1, 2);            // block alignment
    PutLittleEndian(file, 8, 2);            // bits per sample
    PutTag(file, "data");
    PutLittleEndian(file, size, 4);
    file.insert(file.end(), samples.begin(), samples.end());
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f == nullptr) return false;
    bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
    // The file is closed even after a short write, and a failed close also counts as failure.
    return std::fclose(f) == 0 && ok;
}

namespace {

// 24 ms windows: two to three periods of the voice; a window may move a period either way to
// find its best fit.
constexpr long kOlaWindow = kTargetRate * 24 / 1000;
// At 11025 Hz the window is 264 samples, and a start may move up to 122 samples from its nominal
// place.
constexpr long kOlaSeek = kTargetRate / 90;

// How well the window starting at `at` continues `expected` (correlation over the window).
double Fit(const std::vector<float>& sound, long at, const std::vector<float>& expected) {
    double sum = 0;
    // The dot product is not normalized, so louder stretches score higher as well as
    // better-matching ones.
    for (long i = 0; i < static_cast<long>(expected.size()); ++i)
        sum += double(sound[at + i]) * expected[i];
    return sum;
}

long BestStart(const std::vector<float>& sound, long window, long nominal, long natural) {
    const long last = static_cast<long>(sound.size()) - window;
    // natural is where the previous window's continuation lies; out of range, no search is made.
    // Ties keep the clamped nominal start.
    if (natural < 0 || natural > last) return std::clamp(nominal, 0L, last);
    std::vector<float> expected(sound.begin() + natural, sound.begin() + natural + window);
    long best = std::clamp(nominal, 0L, last);
    double bestFit = Fit(sound, best, expected);
    for (long at = std::max(0L, nominal - kOlaSeek); at <= std::min(last, nominal + kOlaSeek);
         ++at) {
        double fit = Fit(sound, at, expected);
        if (fit > bestFit) {
            bestFit = fit;
            best = at;
        }
    }
    return best;
}

}  // namespace

std::vector<float> CompressTime(const std::vector<float>& sound, double factor, long least) {
    const long n = static_cast<long>(sound.size());
    if (least <= 0) least = 2 * kOlaWindow;
    // Example: one second (11025 samples) at factor 0.5 wants 5513 samples; windows of 264 with a
    // hop of 132 give 41 windows and 5544 samples, rounded up to whole hops.
    const long wanted = std::max(least, std::lround(n * factor));
    if (factor >= 1 || factor <= 0 || n < 2 * kOlaWindow || wanted >= n) return sound;
    // Below two windows' length the sound is made of two windows, wider ones: a window and a
    // half give exactly the length wanted.
    const long window = wanted < 2 * kOlaWindow ? (2 * wanted / 3 + 1) / 2 * 2 : kOlaWindow;
    const long hop = window / 2;
    // Whole windows only: the first starts the sound and the last ends it, so nothing of either
    // end is lost.
    const long windows = std::max(2L, (wanted - window + hop - 1) / hop + 1);
    const long outLength = (windows - 1) * hop + window;
    const double step = double(n - window) / (windows - 1);
    std::vector<float> out(outLength, 0.0f), weight(outLength, 0.0f), hann(window);
    for (long i = 0; i < window; ++i)
        hann[i] = 0.5f - 0.5f * std::cos(2 * std::numbers::pi_v<float> * (i + 0.5f) / window);
    long previous = -1;
    for (long w = 0; w < windows; ++w) {
        // Nominal starts are spread evenly from 0 to n - window; window 0 is always taken at 0,
        // and each later one is taken near its nominal start, where it best continues the previous
        // one.
        const long nominal = w + 1 == windows ? n - window : std::lround(w * step);
        const long at = previous < 0 ? 0 : BestStart(sound, window, nominal, previous + hop);
        for (long i = 0; i < window; ++i) {
            out[w * hop + i] += sound[at + i] * hann[i];
            weight[w * hop + i] += hann[i];
        }
        previous = at;
    }
    for (long i = 0; i < outLength; ++i) {
        // With a hop of half a window the overlapping Hann weights add to 1 inside, so this
        // division mainly restores the level of the first and last half windows, which only one
        // window covers.
        if (weight[i] > 1e-3f) out[i] /= weight[i];
    }
    return out;
}
