#include "pitch_track.h"

#include <algorithm>
#include <cmath>

namespace {

// A voice between 70 and 450 Hz; frames of 30 ms every 10 ms.
constexpr double kLowestHz = 70;
constexpr double kHighestHz = 450;
constexpr double kFrameSeconds = 0.030;
constexpr double kHopSeconds = 0.010;
// Quieter frames are not voiced speech (8-bit silence is a step of 1/128).
constexpr double kQuietRms = 0.02;
// A frame is voiced when its normalized difference falls below this somewhere in the range.
constexpr double kVoicedDip = 0.3;
// Unvoiced frames a jump may be measured across.
constexpr std::size_t kBridgedFrames = 1;

struct FrameShape {
    std::size_t width = 0;
    std::size_t minLag = 0;
    std::size_t maxLag = 0;
};

double Rms(const float* x, std::size_t n) {
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) sum += double(x[i]) * x[i];
    return std::sqrt(sum / n);
}

// The cumulative-mean-normalized difference of the frame at x for every lag up to maxLag
// (index 0 unused): 1 on average, near 0 at the period.
std::vector<double> NormalizedDifference(const float* x, const FrameShape& f) {
    std::vector<double> d(f.maxLag + 1, 1.0);
    double running = 0;
    for (std::size_t lag = 1; lag <= f.maxLag; ++lag) {
        double sum = 0;
        for (std::size_t j = 0; j < f.width; ++j) {
            double diff = double(x[j]) - x[j + lag];
            sum += diff * diff;
        }
        running += sum;
        d[lag] = running > 0 ? sum * lag / running : 1.0;
    }
    return d;
}

// The first dip below the voicing threshold, followed down to its bottom; 0 when there is none.
std::size_t PeriodLag(const std::vector<double>& d, const FrameShape& f) {
    for (std::size_t lag = f.minLag; lag < f.maxLag; ++lag) {
        if (d[lag] >= kVoicedDip) continue;
        while (lag + 1 < f.maxLag && d[lag + 1] < d[lag]) ++lag;
        return lag;
    }
    return 0;
}

// The bottom of the parabola through the dip and its neighbours, for a period between samples.
double RefineLag(const std::vector<double>& d, std::size_t lag) {
    double a = d[lag - 1], b = d[lag], c = d[lag + 1];
    double bend = a - 2 * b + c;
    if (bend <= 0) return double(lag);
    return lag + std::clamp(0.5 * (a - c) / bend, -0.5, 0.5);
}

double FramePitch(const float* x, const FrameShape& f, int rate) {
    if (Rms(x, f.width) < kQuietRms) return 0;
    std::vector<double> d = NormalizedDifference(x, f);
    std::size_t lag = PeriodLag(d, f);
    return lag == 0 ? 0 : rate / RefineLag(d, lag);
}

}  // namespace

PitchTrack TrackPitch(const std::vector<float>& sound, int rate) {
    FrameShape f;
    f.width = static_cast<std::size_t>(kFrameSeconds * rate);
    f.minLag = static_cast<std::size_t>(rate / kHighestHz);
    f.maxLag = static_cast<std::size_t>(rate / kLowestHz) + 1;
    const std::size_t hop = static_cast<std::size_t>(std::lround(kHopSeconds * rate));
    PitchTrack track;
    for (std::size_t at = 0; hop > 0 && at + f.width + f.maxLag <= sound.size(); at += hop)
        track.hz.push_back(FramePitch(sound.data() + at, f, rate));
    return track;
}

PitchJumps CountPitchJumps(const PitchTrack& track, double step) {
    PitchJumps count;
    std::size_t last = 0;  // 1 + the index of the last voiced frame, 0 before the first
    for (std::size_t i = 0; i < track.hz.size(); ++i) {
        if (track.hz[i] <= 0) continue;
        ++count.voicedFrames;
        // A join often leaves one frame the tracker cannot call voiced: the frames on either
        // side of it are still neighbours.
        if (last != 0 && i - (last - 1) <= kBridgedFrames + 1) {
            double ratio = track.hz[i] / track.hz[last - 1];
            if (ratio > 1 + step || ratio < 1 / (1 + step)) ++count.jumps;
        }
        last = i + 1;
    }
    return count;
}
