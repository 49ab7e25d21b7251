// What the wave output's fuzz targets share: the program started on the headless device with
// nothing logged or captured, and a check that stops the run.
#pragma once
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "programs/units.h"

namespace wave_fuzz {

inline void Check(bool ok) {
    if (!ok) std::abort();
}

// The Braille display is turned off: its connecting thread allocates inside BrlAPI while an
// input runs, which the fuzzer's per-input leak check would take for a leak of that input.
inline void StartSilently() {
    const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("fuzz_wave_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "KELMAR.INI") << "[BRAILLE]\nLINHA=N\n";
    ::setenv("KELMAR_WINDIR", folder.c_str(), 1);
    ::setenv("KELMAR_BACKEND", "headless", 1);
    ::unsetenv("KELMAR_AUDIO_LOG");
    ::unsetenv("KELMAR_AUDIO_CAPTURE");
    ::unsetenv("KELMAR_AUDIO_BUSY");
    ::unsetenv("KELMAR_KEYS");
    StartUnits();
}

}  // namespace wave_fuzz
