// The synthesizer library as the engine sees it: loaded through the binding, with the br4 voice
// the build made.
#pragma once
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tts/mbrola.h"

namespace mbrolatest {

inline std::string ShareDir() {
    const char* dir = std::getenv("KELMAR_SHARE_DIR");
    return dir != nullptr ? dir : "";
}

inline std::string VoicePath() {
    return ShareDir() + "/tts/br4";
}

// Writes the lines, flushes, and reads everything back in reads of `chunk` samples.
inline std::vector<std::int16_t> Speak(const std::vector<std::string>& lines, int chunk = 4000) {
    const tts::MbrolaBinding& m = tts::Mbrola();
    std::vector<std::int16_t> out;
    std::vector<short> buffer(static_cast<std::size_t>(chunk));
    auto drain = [&] {
        int n;
        while ((n = m.read_MBR(buffer.data(), chunk)) > 0) {
            EXPECT_LE(n, chunk);
            out.insert(out.end(), buffer.begin(), buffer.begin() + n);
        }
    };
    m.reset_MBR();
    for (const std::string& line : lines) {
        m.write_MBR((line + "\r\n").c_str());
        drain();
    }
    m.flush_MBR();
    drain();
    return out;
}

// The period of the stretch [from, to) by autocorrelation, in samples (60 to 400 Hz).
inline double MeasuredPeriod(const std::vector<std::int16_t>& x, std::size_t from, std::size_t to) {
    double best = 0;
    std::size_t bestLag = 0;
    for (std::size_t lag = 40; lag <= 270 && from + lag < to; ++lag) {
        double xy = 0, xx = 0, yy = 0;
        for (std::size_t i = from; i + lag < to; ++i) {
            xy += static_cast<double>(x[i]) * x[i + lag];
            xx += static_cast<double>(x[i]) * x[i];
            yy += static_cast<double>(x[i + lag]) * x[i + lag];
        }
        double c = xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
        // The first strong peak, so that twice the period does not win.
        if (c > best + 1e-9) best = c, bestLag = lag;
        if (best > 0.8 && c < best - 0.3) break;
    }
    return static_cast<double>(bestLag);
}

}  // namespace mbrolatest
