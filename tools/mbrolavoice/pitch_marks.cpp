#include "pitch_marks.h"

#include <algorithm>
#include <cmath>

namespace {

// Normalised correlation of the stretch at `a` with the one `lag` later, each `length` long.
double Correlation(const std::vector<float>& x, long a, long lag, long length) {
    long n = static_cast<long>(x.size());
    if (a < 0 || a + lag + length > n) return 0;
    double xy = 0, xx = 0, yy = 0;
    for (long i = 0; i < length; ++i) {
        double u = x[a + i], v = x[a + lag + i];
        xy += u * v;
        xx += u * u;
        yy += v * v;
    }
    return xx > 0 && yy > 0 ? xy / std::sqrt(xx * yy) : 0;
}

long Peak(const std::vector<float>& x, long from, long to) {
    from = std::max(0L, from);
    to = std::min(static_cast<long>(x.size()), to);
    long best = from;
    for (long i = from; i < to; ++i) {
        if (x[i] > x[best]) best = i;
    }
    return best;
}

constexpr double kVoicedCorrelation = 0.6;
constexpr double kVoicedLevel = 0.01;
constexpr double kPitchDrift = 0.12;  // how far a period may stray from the nominal one

// Whether the period starting half a period before `at` repeats, and if so its length.
bool Voiced(const std::vector<float>& x, double at, double period, double& length) {
    long p = std::lround(period);
    long a = std::lround(at) - p / 2;
    if (Rms(x, a, a + p) <= kVoicedLevel) return false;
    long from = std::lround(period * (1 - kPitchDrift)),
         to = std::lround(period * (1 + kPitchDrift));
    double best = 0;
    for (long lag = from; lag <= to; ++lag) {
        double c = Correlation(x, a, lag, p);
        if (c > best) best = c, length = static_cast<double>(lag);
    }
    return best > kVoicedCorrelation;
}

// The sound smoothed over about half a millisecond, so that a mark lands on the main peak of
// its period rather than on a ripple beside it.
std::vector<float> Smoothed(const std::vector<float>& x) {
    constexpr long kHalf = 4;
    long n = static_cast<long>(x.size());
    std::vector<float> out(x.size());
    for (long i = 0; i < n; ++i) {
        float sum = 0;
        for (long k = std::max(0L, i - kHalf); k <= std::min(n - 1, i + kHalf); ++k) sum += x[k];
        out[i] = sum / (2 * kHalf + 1);
    }
    return out;
}

}  // namespace

double Rms(const std::vector<float>& sound, long from, long to) {
    from = std::max(0L, from);
    to = std::min(static_cast<long>(sound.size()), to);
    if (to <= from) return 0;
    double sum = 0;
    for (long i = from; i < to; ++i) sum += sound[i] * sound[i];
    return std::sqrt(sum / (to - from));
}

double MeasurePeriod(const std::vector<float>& sound, int rate) {
    long n = static_cast<long>(sound.size());
    long minLag = rate / 400, maxLag = rate / 60;
    long window = 2 * maxLag;
    long start = n / 2 - window;
    if (start < 0) return 0;
    long best = 0;
    double bestValue = 0;
    for (long lag = minLag; lag <= maxLag; ++lag) {
        double c = Correlation(sound, start, lag, window);
        if (c > bestValue) bestValue = c, best = lag;
    }
    if (best == 0 || bestValue < 0.8) return 0;
    // Refine between whole lags with a parabola through the neighbours.
    double l = Correlation(sound, start, best - 1, window);
    double r = Correlation(sound, start, best + 1, window);
    double d = l - 2 * bestValue + r;
    return d < 0 ? best + 0.5 * (l - r) / d : best;
}

std::vector<AnalysisMark> FindPitchMarks(const std::vector<float>& sound, double period) {
    std::vector<AnalysisMark> marks;
    long n = static_cast<long>(sound.size());
    if (n == 0 || period <= 0) return marks;
    std::vector<float> smooth = Smoothed(sound);
    long loudest = 0;
    for (long i = 0; i < n; ++i) {
        if (std::fabs(sound[i]) > std::fabs(sound[loudest])) loudest = i;
    }
    long half = std::lround(period / 2);
    double anchor = static_cast<double>(Peak(smooth, loudest - half, loudest + half));
    while (anchor - period >= 0) anchor -= period;
    // Walking forward, a voiced period steps by its own length and is pulled onto its peak, so
    // the marks follow the small drifts of the pitch; elsewhere the grid just goes on.
    long pull = std::max(1L, std::lround(period / 8));
    double at = anchor;
    while (at < n) {
        double length = period;
        bool voiced = Voiced(sound, at, period, length);
        if (voiced) {
            long c = std::lround(at);
            at = static_cast<double>(Peak(smooth, c - pull, c + pull + 1));
        }
        marks.push_back({at, voiced});
        at += voiced ? length : period;
    }
    return marks;
}
