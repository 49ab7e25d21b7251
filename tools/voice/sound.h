// Turning synthesized speech into the family's sound format: 11025 samples per second, 8-bit
// unsigned mono, silence 128, without leading and trailing silence.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

constexpr int kTargetRate = 11025;

// 16-bit samples at `rate` to floats in -1..1 at kTargetRate (libsamplerate, sinc filter).
// 16-bit samples at `rate` as floats at `toRate` (libsamplerate, medium quality).
std::vector<float> Resample(const std::vector<short>& samples, int rate, int toRate);
std::vector<float> ResampleToTarget(const std::vector<short>& samples, int rate);
// Position of `sample` (at `rate`) after resampling.
long TargetPosition(long sample, int rate);
// Removes what lies below the threshold at both ends, keeping `margin` samples of it.
void TrimSilence(std::vector<float>& sound, float threshold, int margin);
// Short linear ramps at both ends, so that joined units do not click.
void FadeEnds(std::vector<float>& sound, int rampSamples);
std::vector<std::uint8_t> ToUnsigned8(const std::vector<float>& sound);
// A RIFF/WAVE file of 8-bit mono samples at kTargetRate: the 44-byte header and the samples.
bool WriteWave8(const std::string& path, const std::vector<std::uint8_t>& samples);
// Makes speech shorter by `factor` (0 < factor <= 1) without changing its pitch: windows of the
// sound are overlapped and added, each taken where it best continues the one before (waveform
// similarity overlap-add), so voiced stretches stay periodic. The result is never shorter than
// `least` samples (0: two windows, 48 ms). A sound shorter than two windows, or a factor of 1 or
// more, is left as it is.
std::vector<float> CompressTime(const std::vector<float>& sound, double factor, long least = 0);
