// The clock, through the backend (virtual in headless mode unless KELMAR_REALTIME=1).
#include "platform/os/clock.h"

#include <ctime>

#include "platform/window/backend.h"

namespace plat {

LocalTime Now() {
    return internal::CurrentBackend().Now();
}

std::uint64_t TickCount() {
    return internal::CurrentBackend().TickCount();
}

void Sleep(unsigned milliseconds) {
    internal::CurrentBackend().Sleep(milliseconds);
}

namespace internal {

LocalTime ToLocalTime(std::chrono::system_clock::time_point when) {
    std::time_t seconds = std::chrono::system_clock::to_time_t(when);
    // The milliseconds within the second. Before the epoch the remainder can be negative, for
    // example -250, which the last field turns into 750.
    auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(when.time_since_epoch()) % 1000;
    std::tm parts{};
    // localtime_r splits the time in the local time zone into the caller's own tm, not the static
    // buffer that localtime shares.
    localtime_r(&seconds, &parts);
    LocalTime t;
    // tm counts years from 1900 and months from 0, so both are shifted to plain numbers here; the
    // day of the month is already 1-based.
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.dayOfWeek = parts.tm_wday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    t.millisecond = static_cast<int>(ms.count() < 0 ? ms.count() + 1000 : ms.count());
    return t;
}

}  // namespace internal
}  // namespace plat
