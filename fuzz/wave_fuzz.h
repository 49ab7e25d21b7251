// What the wave output's fuzz targets share: the program started on the headless device with
// nothing logged or captured, and a check that stops the run.
#pragma once
#include <cstdlib>

#include "programs/units.h"

namespace wave_fuzz {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

inline void StartSilently() {
    ::setenv("KELMAR_BACKEND", "headless", 1);
    ::unsetenv("KELMAR_AUDIO_LOG");
    ::unsetenv("KELMAR_AUDIO_CAPTURE");
    ::unsetenv("KELMAR_AUDIO_BUSY");
    ::unsetenv("KELMAR_KEYS");
    StartUnits();
}

}  // namespace wave_fuzz
