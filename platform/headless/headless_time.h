// The clock of the headless backend, for the other platform files (the headless sound device).
//
// Under KELMAR_BACKEND=headless, unless KELMAR_REALTIME=1, time is virtual: it stands still while
// the program works and moves forward at once by the amount the program waits for (Sleep, a key
// script's `wait`, a sound device that "plays" a block). Tests then run at full speed and give
// the same result every time. Where the backend stands in for a missing window or terminal, a
// sound card plays and time is real. All functions are safe from any thread.
#pragma once
#include <cstdint>

namespace plat::headless {

// True when waits take real time (KELMAR_REALTIME=1).
bool RealTime();
// Milliseconds on the headless clock: virtual, or real and monotonic with KELMAR_REALTIME=1.
std::uint64_t ClockNow();
// Lets virtual time pass; does nothing in real time (there the time passes by itself).
void AdvanceVirtualTime(std::uint64_t milliseconds);

}  // namespace plat::headless
