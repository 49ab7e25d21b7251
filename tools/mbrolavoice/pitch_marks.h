// Pitch marks of speech said on one pitch: one mark a period, on the peak of each period where
// the sound is voiced, and on the same grid where it is not.
#pragma once
#include <vector>

struct AnalysisMark {
    double at = 0;
    bool voiced = false;
};

// The period in samples of a steady voiced sound (autocorrelation), 0 when none is found.
double MeasurePeriod(const std::vector<float>& sound, int rate);
std::vector<AnalysisMark> FindPitchMarks(const std::vector<float>& sound, double period);
// Root mean square over [from, to), clipped to the sound.
double Rms(const std::vector<float>& sound, long from, long to);
