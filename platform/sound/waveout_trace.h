// The trace every waveform device writes on request: the audio log and the capture file
// (see platform/sound/waveout.h for the variables).
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/sound/waveout.h"

namespace plat {

// Empties the audio log of an earlier run; called when the wave output starts.
void StartWaveLog();
void TraceWaveLine(const std::string& line);
void CaptureWaveOpen(const WaveFormat& format);
void CaptureWaveSamples(const std::uint8_t* samples, std::size_t count);
// Samples of an external voice (16-bit mono at `rate`, from any thread), converted to the
// capture's format; they start the capture when nothing else has.
void CaptureVoiceSamples(const std::int16_t* samples, std::size_t count, int rate);

}  // namespace plat
