// Test sounds and what tests measure in a recording: tones at 11025 Hz in 8 bits, and the
// loud span, frequency and gaps of 16-bit samples heard back.
#pragma once
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <thread>
#include <utility>
#include <vector>

#include "platform/sound/waveout.h"

constexpr int kRate = 11025;
constexpr int kSilenceLimit = 600;  // a heard 16-bit sample louder than this is sound

inline std::vector<std::uint8_t> Tone(int hertz, int milliseconds) {
    std::vector<std::uint8_t> s(static_cast<std::size_t>(kRate * milliseconds / 1000));
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<std::uint8_t>(128 + 90 * std::sin(2 * M_PI * hertz * i / kRate));
    }
    return s;
}

inline plat::WaveFormat Format() {
    plat::WaveFormat f;
    f.rate = kRate;
    f.bytesPerSecond = kRate;
    return f;
}

// The first and one past the last loud sample; {0, 0} when all is silent.
inline std::pair<std::size_t, std::size_t> LoudSpan(const std::vector<std::int16_t>& s) {
    std::size_t first = s.size(), last = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (std::abs(s[i]) > kSilenceLimit) {
            first = std::min(first, i);
            last = i + 1;
        }
    }
    return first < last ? std::make_pair(first, last)
                        : std::make_pair<std::size_t, std::size_t>(0, 0);
}

inline int Milliseconds(std::size_t samples) {
    return static_cast<int>(samples * 1000 / kRate);
}

// The frequency of a stretch, from its rising zero crossings.
inline int Hertz(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    int rising = 0;
    for (std::size_t i = from + 1; i < to; ++i) rising += s[i - 1] < 0 && s[i] >= 0;
    return static_cast<int>(rising * static_cast<long>(kRate) / static_cast<long>(to - from));
}

// The pitch of the first (or last) `ms` milliseconds of sound in a span, quiet 5 ms windows left
// out: where the server paused, what is measured is still the tone and not the pause.
inline int LoudHertz(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to,
                     bool fromEnd, int ms) {
    const std::size_t window = kRate / 200;
    const std::size_t wanted = static_cast<std::size_t>(ms) * kRate / 1000;
    std::size_t taken = 0;
    int rising = 0;
    for (std::size_t k = 0; k + window <= to - from && taken < wanted; k += window) {
        std::size_t w = fromEnd ? to - k - window : from + k;
        int peak = 0;
        for (std::size_t i = w; i < w + window; ++i) peak = std::max(peak, std::abs(int{s[i]}));
        if (peak <= kSilenceLimit) continue;
        for (std::size_t i = w + 1; i < w + window; ++i) rising += s[i - 1] < 0 && s[i] >= 0;
        taken += window;
    }
    return taken ? static_cast<int>(rising * static_cast<long>(kRate) / static_cast<long>(taken))
                 : 0;
}

// The longest run of quiet 5 ms windows inside a span, in milliseconds.
inline int LongestGap(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    const std::size_t window = kRate / 200;
    int longest = 0, run = 0;
    for (std::size_t w = from; w + window <= to; w += window) {
        int peak = 0;
        for (std::size_t i = w; i < w + window; ++i) peak = std::max(peak, std::abs(int{s[i]}));
        run = peak > kSilenceLimit ? 0 : run + 5;
        longest = std::max(longest, run);
    }
    return longest;
}

// The milliseconds of sound in a span (5 ms windows with a loud sample).
inline int LoudMilliseconds(const std::vector<std::int16_t>& s, std::size_t from, std::size_t to) {
    const std::size_t window = kRate / 200;
    int loud = 0;
    for (std::size_t w = from; w + window <= to; w += window) {
        int peak = 0;
        for (std::size_t i = w; i < w + window; ++i) peak = std::max(peak, std::abs(int{s[i]}));
        loud += peak > kSilenceLimit ? 5 : 0;
    }
    return loud;
}

// Tones of `milliseconds` each, queued as blocks back to back on one open device; returns when
// the device has handed them all back (false when it could not be opened or never did).
inline bool PlayTonesBackToBack(const std::vector<int>& hertz, int milliseconds) {
    std::vector<std::vector<std::uint8_t>> sounds;
    std::vector<plat::WaveBlock> blocks(hertz.size());
    plat::WaveDevice device = 0;
    if (plat::OpenWaveOut(device, Format(), 0) != plat::kWaveOk) return false;
    for (std::size_t i = 0; i < hertz.size(); ++i) {
        sounds.push_back(Tone(hertz[i], milliseconds));
        blocks[i].data = sounds[i].data();
        blocks[i].length = static_cast<std::uint32_t>(sounds[i].size());
        plat::PrepareWaveBlock(device, blocks[i]);
        plat::WriteWaveBlock(device, blocks[i]);
    }
    for (int waited = 0; plat::WaveBlocksOutstanding() && waited < 10000; waited += 5) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    const bool played = !plat::WaveBlocksOutstanding();
    if (!played) plat::ResetWaveOut(device);
    plat::CloseWaveOut(device);
    return played;
}

// Each tone heard in its turn: the frequency in the middle half of each part of the span.
inline std::vector<int> HertzOfParts(const std::vector<std::int16_t>& s, std::size_t first,
                                     std::size_t last, std::size_t parts) {
    std::vector<int> out;
    const std::size_t part = (last - first) / parts;
    for (std::size_t i = 0; i < parts; ++i) {
        const std::size_t from = first + i * part + part / 4;
        out.push_back(Hertz(s, from, from + part / 2));
    }
    return out;
}
