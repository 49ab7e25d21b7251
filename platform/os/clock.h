// Time. In the headless backend, time the program waits for passes at once (a virtual clock
// moves forward instead) unless KELMAR_REALTIME=1.
#pragma once
#include <cstdint>

namespace plat {

struct LocalTime {
    int year = 0, month = 0, day = 0, dayOfWeek = 0;  // dayOfWeek 0 is Sunday
    int hour = 0, minute = 0, second = 0, millisecond = 0;
};

LocalTime Now();
// Milliseconds since some fixed point; monotonic (virtual in headless mode).
std::uint64_t TickCount();
void Sleep(unsigned milliseconds);

}  // namespace plat
