// Pitch of speech tracked every 10 ms, and how often it jumps between neighbouring voiced
// frames: the measure of how smoothly joined units follow each other. Natural speech glides; a
// join between units cut from different intonations shows as a sudden step.
#pragma once
#include <cstddef>
#include <vector>

struct PitchTrack {
    // Hz of each 10 ms frame; 0 where the frame is silent or unvoiced.
    std::vector<double> hz;
};

struct PitchJumps {
    std::size_t voicedFrames = 0;
    std::size_t jumps = 0;  // voiced frames whose pitch differs from the voiced frame before by
                            // more than the step asked for
    double Share() const { return voicedFrames == 0 ? 0.0 : double(jumps) / voicedFrames; }
};

// Samples in -1..1 at `rate` samples per second.
PitchTrack TrackPitch(const std::vector<float>& sound, int rate);
// `step` 0.08 counts changes of more than 8 % (up or down) from one frame to the next.
PitchJumps CountPitchJumps(const PitchTrack& track, double step);
