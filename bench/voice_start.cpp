// Starting the external voice, as a program does before its first question, measured in the
// same run for: espeak-ng in the process (TIPOSAPI=5, our own voice's start), speech-dispatcher
// (TIPOSAPI=54) with its first voice, and speech-dispatcher with its second voice, which needs the
// server's whole voice list (what every start asked before). The server is started here with
// Debian's espeak-ng module, as a screen reader user runs it, its sound going to a null sink.
// Prints the median and the worst of kRuns starts each; the goal is the first speech-dispatcher
// figure within 200 ms of the in-process voice's.
//
//   voice_start
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "programs/units.h"
#include "tests/platform/servers.h"
#include "tradutor/voice_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRuns = 5;

struct Case {
    const char* what;
    int kind;
    int voice;
};
constexpr Case kCases[] = {
    {"espeak-ng in the process (TIPOSAPI=5)", 5, 1},
    {"speech-dispatcher, first voice (TIPOSAPI=54)", 54, 1},
    {"speech-dispatcher, second voice: the whole list", 54, 2},
};

double StartMs(const Case& c, bool& started) {
    const Clock::time_point t0 = Clock::now();
    started = StartVoiceEngine(c.voice, 0, 0, c.kind);
    const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    if (started) CloseVoiceEngine();
    return ms;
}

void Measure(const Case& c) {
    std::vector<double> times;
    for (int i = 0; i < kRuns; ++i) {
        bool started = false;
        times.push_back(StartMs(c, started));
        if (!started) {
            std::printf("%-50s did not start\n", c.what);
            return;
        }
    }
    std::sort(times.begin(), times.end());
    std::printf("%-50s median %8.1f ms   worst %8.1f ms\n", c.what, times[kRuns / 2], times.back());
}

}  // namespace

int main() {
    servers::SoundServer sound;
    std::string why;
    if (!servers::Have("speech-dispatcher") || !sound.Start(why)) {
        std::printf("no speech-dispatcher or sound server here: %s\n", why.c_str());
        return 1;
    }
    servers::Folder folder("voice_start");
    std::ofstream(folder / "speechd.conf")
        << "LogLevel 3\nLogDir " << servers::Quote(folder / "") << "\n"
        << "AudioOutputMethod \"pulse\"\n"
        << "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
        << "DefaultModule espeak-ng\nDefaultLanguage \"pt-BR\"\n";
    const std::string socket = folder / "speechd.sock";
    servers::Process server(sound.Env() + " speech-dispatcher -s -t 0 -C " +
                            servers::Quote(folder.path().string()) + " -S " +
                            servers::Quote(socket) + " >/dev/null 2>&1");
    if (!servers::WaitFor([&] { return std::filesystem::exists(socket); }, 60000)) {
        std::printf("speech-dispatcher did not start\n");
        return 1;
    }
    setenv("SPEECHD_ADDRESS", ("unix_socket:" + socket).c_str(), 1);
    setenv("KELMAR_BACKEND", "headless", 0);
    StartUnits();
    for (const Case& c : kCases) Measure(c);
    server.Stop();
    return 0;
}
