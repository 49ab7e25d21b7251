// Real-time scheduling for the threads that feed the sound device, where the system allows it.
#pragma once

namespace plat {

// Asks real-time round-robin scheduling for the calling thread, once per thread: straight when
// the process may (root, or an rtprio limit), else from RealtimeKit over the system's D-Bus, on
// a helper thread so that the caller never waits for it. Refused or unavailable, the thread
// keeps its normal priority without a word: the sound plays the same, only less safe from the
// other programs of a busy machine.
void AskForRealTime();

}  // namespace plat
