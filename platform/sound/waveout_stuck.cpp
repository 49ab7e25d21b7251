/*
 * Holds back wave blocks once a count set by the environment is reached, and hands them back on
 * request. KeepBlockWhenStuck counts the blocks written, and ReleaseStuckBlocks returns each kept
 * block through WaveBlockPlayed and restarts the count. Both functions share one process-wide
 * state.
 */
#include "platform/sound/waveout_stuck.h"

#include <cstdlib>
#include <vector>

#include "platform/sound/waveout_device.h"

namespace plat {
namespace {

struct StuckDeviceState {
    int written = 0;  // blocks written since the last reset
    std::vector<WaveBlock*> kept;
};

StuckDeviceState& Stuck() {
    static StuckDeviceState state;
    return state;
}

// -1 when the device is not to get stuck.
int BlocksBeforeStuck() {
    const char* value = std::getenv("KELMAR_AUDIO_STUCK");
    if (!value || !*value) return -1;
    int n = std::atoi(value);
    // A negative count becomes 0, so every block is kept.
    return n < 0 ? 0 : n;
}

}  // namespace

bool KeepBlockWhenStuck(WaveBlock& block) {
    const int before = BlocksBeforeStuck();
    StuckDeviceState& s = Stuck();
    // The count rises only when the variable is set. With N=2, blocks 0 and 1 pass, and the third
    // block is kept.
    if (before < 0 || s.written++ < before) return false;
    s.kept.push_back(&block);
    return true;
}

void ReleaseStuckBlocks() {
    StuckDeviceState& s = Stuck();
    std::vector<WaveBlock*> kept;
    // The swap empties the shared list before the callbacks run, so blocks kept during them stay
    // for the next release.
    kept.swap(s.kept);
    s.written = 0;
    for (WaveBlock* block : kept) WaveBlockPlayed(*block);
}

}  // namespace plat
