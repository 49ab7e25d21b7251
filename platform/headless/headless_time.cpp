#include "platform/headless/headless_time.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace plat::headless {
namespace {

// The virtual clock does not start at 0, so that code subtracting a period from "now" never
// wraps around.
constexpr std::uint64_t kVirtualStart = 1000000;

struct HeadlessClockState {
    std::atomic<int> realTime{-1};  // -1: not yet read from the environment
    std::atomic<std::uint64_t> virtualMs{kVirtualStart};
};

HeadlessClockState& State() {
    static HeadlessClockState state;
    return state;
}

}  // namespace

// The clock is virtual only where the sound device is the headless one too (KELMAR_BACKEND=
// headless, the tests' way): where this backend stands in for a missing window or terminal, a
// real sound card plays, in real time, and time spent waiting for it must pass as it does.
bool RealTime() {
    HeadlessClockState& s = State();
    int known = s.realTime.load();
    if (known < 0) {
        const char* v = std::getenv("KELMAR_REALTIME");
        const char* backend = std::getenv("KELMAR_BACKEND");
        const bool asked = backend && std::strcmp(backend, "headless") == 0;
        known = ((v && std::strcmp(v, "1") == 0) || !asked) ? 1 : 0;
        s.realTime.store(known);
    }
    return known == 1;
}

std::uint64_t ClockNow() {
    if (RealTime()) {
        auto since = std::chrono::steady_clock::now().time_since_epoch();
        return static_cast<std::uint64_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(since).count());
    }
    return State().virtualMs.load();
}

void AdvanceVirtualTime(std::uint64_t milliseconds) {
    if (RealTime()) return;
    State().virtualMs.fetch_add(milliseconds);
}

}  // namespace plat::headless
