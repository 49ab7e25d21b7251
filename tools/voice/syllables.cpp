/*
 * Counts syllable nuclei as loudness peaks. Loudness in dB is taken over 20 ms windows every 5 ms.
 * A peak counts when it is within 30 dB of the loudest window and stands at least 3 dB above the
 * lowest point on each side, measured before the loudness climbs past it.
 */
#include "syllables.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kLeastProminenceDb = 3;
constexpr double kQuietestNucleusDb = -30;  // below the loudest window

// Loudness in dB of 20 ms windows, one every 5 ms.
std::vector<double> Loudness(const std::vector<float>& sound, int rate) {
    const std::size_t window = static_cast<std::size_t>(rate) / 50;
    const std::size_t hop = static_cast<std::size_t>(rate) / 200;
    std::vector<double> db;
    if (window == 0 || hop == 0) return db;
    for (std::size_t at = 0; at + window <= sound.size(); at += hop) {
        double energy = 0;
        for (std::size_t i = at; i < at + window; ++i) energy += double(sound[i]) * sound[i];
        // The 1e-9 keeps a silent window at -90 dB instead of taking the log of zero.
        db.push_back(10 * std::log10(energy / window + 1e-9));
    }
    return db;
}

// The lowest point from `at` in direction `step` before the loudness rises above the peak.
double DipBeside(const std::vector<double>& db, std::size_t at, int step) {
    double dip = db[at];
    for (long i = long(at) + step; i >= 0 && i < long(db.size()) && db[i] <= db[at]; i += step)
        dip = std::min(dip, db[i]);
    return dip;
}

}  // namespace

std::size_t CountSyllableNuclei(const std::vector<float>& sound, int rate) {
    const std::vector<double> db = Loudness(sound, rate);
    if (db.size() < 3) return 0;
    const double floor = *std::max_element(db.begin(), db.end()) + kQuietestNucleusDb;
    std::size_t nuclei = 0;
    for (std::size_t k = 1; k + 1 < db.size(); ++k) {
        // A flat top counts once, at its last window, since a window must be at least its left
        // neighbour and above its right one.
        if (db[k] < db[k - 1] || db[k] <= db[k + 1] || db[k] <= floor) continue;
        if (db[k] - DipBeside(db, k, -1) >= kLeastProminenceDb &&
            db[k] - DipBeside(db, k, +1) >= kLeastProminenceDb)
            ++nuclei;
    }
    return nuclei;
}
