// The state of the diphone synthesizer, shared by its database and its assembly files.
#pragma once
#include <cstdint>
#include <cstdio>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "tradutor/diphone_stages.h"

struct DiphoneSynth {
    std::string lettersFolder;
    std::string levelLettersFolder;  // the speed level's own recordings; empty: DIRLETRAS's
    std::string diphoneFolder;
    std::string databaseName = "DIFONES2";
    std::string startProblem;  // why the last start failed
    std::vector<DiphoneIndexEntry> index;
    std::FILE* data = nullptr;
    // Timing, in samples.
    int unitCut = 400;
    int leastKept = 0;
    int wordGap = 100;
    std::unique_ptr<std::uint8_t[]> buffer;  // SpeechBuffer: header, then samples
    std::size_t fill = kWaveHeaderSize;
    bool stressed = false;
    // Set when a key stopped the playing of a block: nothing more of this text is assembled.
    bool stoppedByKey = false;
    std::minstd_rand noise{12345};
};

DiphoneSynth& Synth();
