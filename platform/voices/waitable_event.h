// Waitable events: a voice's thread sets one when it has spoken everything; the program's thread
// waits on it with a time limit. Manual reset: an event stays set until it is reset.
#pragma once
#include <cstdint>

namespace plat {

using EventHandle = std::intptr_t;  // 0: none

// At most kMaxEvents exist at once; 0 when there is no room.
constexpr int kMaxEvents = 32;
EventHandle CreateEventHandle(bool signalled);
void CloseEventHandle(EventHandle handle);
// From any thread.
void SetEventHandle(EventHandle handle);
void ResetEventHandle(EventHandle handle);

enum : int {
    kWaitSignalled = 0,
    kWaitTimeout = 258,
    kWaitFailed = -1,  // not a valid handle
};
// Waits (in real time) until the event is set or the time is up.
int WaitForSingleObject(EventHandle handle, unsigned milliseconds);

}  // namespace plat
