// Cost of console output through the standard stream and of polling for a key, headless.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <string>

#include "crt/crt.h"
#include "platform/os/process.h"

namespace {

using Clock = std::chrono::steady_clock;

double NanosecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::nano>(Clock::now() - start).count();
}

// Mean nanoseconds per line over `rounds` screens of 25 lines each: 400 rounds write 10000 lines
// of 80 characters.
double WriteScreenfuls(int rounds) {
    const std::string line(80, 'x');
    const auto start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        for (int row = 0; row < 25; ++row) ConsoleOutput() << line << '\n';
    }
    return NanosecondsSince(start) / (rounds * 25.0);
}

double PollKeys(int calls) {
    int seen = 0;
    const auto start = Clock::now();
    for (int i = 0; i < calls; ++i) seen += KeyAvailable() ? 1 : 0;
    const double ns = NanosecondsSince(start) / calls;
    // A key found pending means the polls did not measure the empty case; the figure is still
    // returned.
    if (seen != 0) std::fprintf(stderr, "unexpected key pending\n");
    return ns;
}

}  // namespace

int main() {
    ::setenv("KELMAR_BACKEND", "headless", 0);
    ::unsetenv("KELMAR_KEYS");
    plat::StartPlatform();
    StartKmCrtUnit();
    ClearScreen();
    WriteScreenfuls(4);  // warm up
    const double perLine = WriteScreenfuls(400);
    const double perPoll = PollKeys(1000000);
    std::printf("console output: %.0f ns per line of 80 characters (25-line screens)\n", perLine);
    std::printf("KeyAvailable with nothing pending: %.1f ns per call\n", perPoll);
    return 0;
}
