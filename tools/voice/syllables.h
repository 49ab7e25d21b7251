// The syllables heard in speech, counted as an ear would find their nuclei: the loudness of the
// sound (20 ms windows every 5 ms) rises to a peak in each vowel and falls between syllables.
// A voice that drops syllables at a fast pace shows fewer nuclei for the same text.
#pragma once
#include <cstddef>
#include <vector>

// Samples in -1..1 at `rate` samples per second. A nucleus is a loudness peak that stands at
// least 3 dB above the lowest point on each side before a louder peak, and no more than 30 dB
// below the loudest window.
std::size_t CountSyllableNuclei(const std::vector<float>& sound, int rate);
