// The seam between the waveform front (platform/sound/waveout.cpp: handles, block states, format
// checks, trace) and one sound device. A device only plays: it takes blocks in order and calls
// WaveBlockPlayed for each when it is finished, or for all queued blocks at once on reset.
#pragma once
#include "platform/sound/waveout.h"

namespace plat {

struct WaveDeviceOps {
    const char* name;
    int (*open)(const WaveFormat& format);  // 0 or a WaveResult
    void (*play)(WaveBlock& block);         // queue after the blocks already given
    void (*reset)();                        // every queued block handed back before returning
    void (*close)();                        // called only when nothing is queued
};

// The device that plays nothing audible: blocks finish at once, or in real time with
// KELMAR_REALTIME=1.
const WaveDeviceOps& HeadlessWaveDevice();

// Called by a device (from any thread) when it hands a block back: marks it done and posts the
// notification to the window given at open.
void WaveBlockPlayed(WaveBlock& block);

}  // namespace plat
