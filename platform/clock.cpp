// The clock, through the backend (virtual in headless mode unless KELMAR_REALTIME=1).
#include "platform/clock.h"

#include "platform/backend.h"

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

}  // namespace plat
