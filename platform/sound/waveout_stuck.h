// A sound device that stops handing blocks back, on request, for any device: the wave output
// must not hang on it.
//
//   KELMAR_AUDIO_STUCK=N   the device hands back the first N blocks written, then keeps every
//                          later block until it is reset; counted anew from each open and
//                          each reset.
#pragma once
#include "platform/sound/waveout.h"

namespace plat {

// True when the block is kept (not given to the device's player).
bool KeepBlockWhenStuck(WaveBlock& block);
// Hands back every kept block (WaveBlockPlayed) and starts the count again: at a reset and an
// open.
void ReleaseStuckBlocks();

}  // namespace plat
