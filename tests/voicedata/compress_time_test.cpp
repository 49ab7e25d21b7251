// Shortening units by overlap-add keeps their pitch, and the pitch tracker that judges the joins
// sees a steady voice as steady and a step as a jump.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "pitch_track.h"
#include "sound.h"
#include "syllables.h"

namespace {

// A vowel-like sound: a few harmonics of `hz`, `seconds` long.
std::vector<float> Voice(double hz, double seconds) {
    std::vector<float> v(static_cast<std::size_t>(seconds * kTargetRate));
    for (std::size_t i = 0; i < v.size(); ++i) {
        double t = double(i) / kTargetRate;
        double s = 0;
        for (int h = 1; h <= 4; ++h) s += std::sin(2 * std::numbers::pi * h * hz * t) / h;
        v[i] = static_cast<float>(0.3 * s);
    }
    return v;
}

double MeanPitch(const PitchTrack& track) {
    double sum = 0;
    int n = 0;
    for (double hz : track.hz) {
        if (hz > 0) sum += hz, ++n;
    }
    return n == 0 ? 0 : sum / n;
}

TEST(CompressTime, ShortensByTheFactorAndKeepsThePitch) {
    for (double factor : {0.45, 0.7, 0.9}) {
        std::vector<float> voice = Voice(118, 0.5);
        std::vector<float> shorter = CompressTime(voice, factor);
        EXPECT_NEAR(double(shorter.size()), voice.size() * factor, 140) << factor;
        PitchTrack track = TrackPitch(shorter, kTargetRate);
        EXPECT_NEAR(MeanPitch(track), 118, 2) << factor;
        EXPECT_EQ(CountPitchJumps(track, 0.08).jumps, 0u) << factor;
    }
}

// The period of a sound too short for the tracker: the lag of its strongest self-similarity.
double PeriodHz(const std::vector<float>& sound) {
    double best = -1;
    long bestLag = 1;
    for (long lag = kTargetRate / 300; lag <= kTargetRate / 60; ++lag) {
        double sum = 0;
        for (std::size_t i = 0; i + lag < sound.size(); ++i) sum += sound[i] * sound[i + lag];
        sum /= double(sound.size() - lag);
        if (sum > best) best = sum, bestLag = lag;
    }
    return double(kTargetRate) / bestLag;
}

// Below two windows the sound is made of two wider ones: exactly the least length asked for,
// still at its pitch.
TEST(CompressTime, StopsAtTheLeastLengthAskedFor) {
    for (long least : {441L, 500L}) {
        std::vector<float> voice = Voice(118, 0.1);
        std::vector<float> shorter = CompressTime(voice, 0.3, least);
        EXPECT_NEAR(double(shorter.size()), double(least), 1) << least;
        EXPECT_NEAR(PeriodHz(shorter), 118, 3) << least;
    }
    // Without a least length, two windows of 24 ms are the shortest.
    EXPECT_EQ(CompressTime(Voice(118, 0.1), 0.3).size(), 528u);
}

TEST(CompressTime, LeavesShortSoundsAndNoShorteningAlone) {
    std::vector<float> brief = Voice(118, 0.03);
    EXPECT_EQ(CompressTime(brief, 0.5), brief);
    std::vector<float> voice = Voice(118, 0.2);
    EXPECT_EQ(CompressTime(voice, 1.0), voice);
}

TEST(PitchTrack, CountsAStepBetweenJoinedVoicesAndNotSilence) {
    std::vector<float> joined = Voice(110, 0.3);
    std::vector<float> higher = Voice(130, 0.3);
    joined.insert(joined.end(), higher.begin(), higher.end());
    PitchJumps jumps = CountPitchJumps(TrackPitch(joined, kTargetRate), 0.08);
    EXPECT_GE(jumps.jumps, 1u);
    EXPECT_LE(jumps.jumps, 2u);
    EXPECT_GT(jumps.voicedFrames, 40u);
    std::vector<float> silence(kTargetRate / 2, 0.0f);
    EXPECT_EQ(CountPitchJumps(TrackPitch(silence, kTargetRate), 0.08).voicedFrames, 0u);
}

// Syllables: vowels of 120 ms with 60 ms of near silence between them, one nucleus each; a dip
// of less than 3 dB does not split a vowel; silence has none.
TEST(SyllableNuclei, OneForEachVowelAndNoneInSilence) {
    for (int count : {1, 3, 7}) {
        std::vector<float> speech(kTargetRate * 6 / 100, 0.001f);
        for (int i = 0; i < count; ++i) {
            std::vector<float> vowel = Voice(118, 0.12);
            speech.insert(speech.end(), vowel.begin(), vowel.end());
            speech.insert(speech.end(), kTargetRate * 6 / 100, 0.001f);
        }
        EXPECT_EQ(CountSyllableNuclei(speech, kTargetRate), std::size_t(count)) << count;
    }
    std::vector<float> steady(kTargetRate / 10, 0.001f);
    std::vector<float> vowel = Voice(118, 0.3);
    for (std::size_t i = vowel.size() / 2; i < vowel.size() / 2 + 300; ++i) vowel[i] *= 0.85f;
    steady.insert(steady.end(), vowel.begin(), vowel.end());
    steady.insert(steady.end(), kTargetRate / 10, 0.001f);
    EXPECT_EQ(CountSyllableNuclei(steady, kTargetRate), 1u);
    EXPECT_EQ(CountSyllableNuclei(std::vector<float>(kTargetRate, 0.0f), kTargetRate), 0u);
}

}  // namespace
