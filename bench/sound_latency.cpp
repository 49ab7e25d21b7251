// How soon sound answers, against a real PulseAudio with a null sink started here, heard through
// its monitor: the wave output's stop (waveOutReset underneath) to silence, and a sound started
// on the idle device (a typed key's echo) to its first sample. 100 trials each, p50 and p99,
// goals 20 ms and 20 ms; the server's own latency for the stream is printed alongside. The
// monitor is read by parec in 2 ms fragments, timed as they arrive, so the figures include up to
// that much of the recorder's own delay.
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "crt/crt.h"
#include "mutagraf/units.h"
#include "platform/process.h"
#include "speech/wave.h"
#include "tests/platform/servers.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 11025;
constexpr int kTrials = 100;
constexpr int kLoud = 600;

// Arrival times of monitor fragments that held a loud sample.
class Listener {
public:
    explicit Listener(const std::string& command) : pipe_(::popen(command.c_str(), "r")) {
        thread_ = std::thread([this] { Run(); });
    }
    ~Listener() {
        stop_ = true;
        if (pipe_) ::pclose(pipe_);
        thread_.join();
    }
    // The last loud fragment at or after `from`, or the first one when `first` is true.
    bool Loud(Clock::time_point from, bool first, Clock::time_point& at) {
        std::lock_guard<std::mutex> hold(lock_);
        bool found = false;
        for (const Clock::time_point& t : loud_) {
            if (t < from) continue;
            at = t;
            found = true;
            if (first) break;
        }
        return found;
    }
    bool Started() const { return started_; }

private:
    void Run() {
        std::int16_t buffer[64];
        while (!stop_ && pipe_) {
            const ssize_t n = ::read(fileno(pipe_), buffer, sizeof buffer);
            if (n <= 0) return;
            started_ = true;
            bool loud = false;
            for (ssize_t i = 0; i < n / 2; ++i) loud = loud || std::abs(int{buffer[i]}) > kLoud;
            if (!loud) continue;
            std::lock_guard<std::mutex> hold(lock_);
            loud_.push_back(Clock::now());
        }
    }

    FILE* pipe_;
    std::thread thread_;
    std::atomic<bool> stop_{false}, started_{false};
    std::mutex lock_;
    std::vector<Clock::time_point> loud_;
};

std::vector<std::uint8_t> Tone(int milliseconds) {
    std::vector<std::uint8_t> s(static_cast<std::size_t>(kRate * milliseconds / 1000));
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<std::uint8_t>(128 + 90 * std::sin(2 * M_PI * 700 * i / kRate));
    }
    return s;
}

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

void Report(const char* what, std::vector<double> figures, double goal) {
    if (figures.empty()) {
        std::printf("%-44s no trial heard\n", what);
        return;
    }
    std::sort(figures.begin(), figures.end());
    const double p50 = figures[figures.size() / 2];
    const double p99 = figures[std::min(figures.size() - 1, figures.size() * 99 / 100)];
    std::printf("%-44s p50 %6.1f ms  p99 %6.1f ms  (goal %.0f ms, %zu trials)\n", what, p50, p99,
                goal, figures.size());
}

// Plays until the monitor hears it, stops, and times the silence.
bool ResetTrial(Listener& ears, std::vector<std::uint8_t>& sound, double& ms) {
    const auto start = Clock::now();
    PlayWaveData(sound.data(), sound.size(), kRate, 8, 1);
    Clock::time_point heard;
    while (!ears.Loud(start, true, heard) && Clock::now() - start < std::chrono::seconds(1)) {
        DelayMs(2);
    }
    DelayMs(50);
    const auto stop = Clock::now();
    StopWave();
    DelayMs(150);
    Clock::time_point last;
    if (!ears.Loud(start, false, last)) return false;
    ms = std::max(0.0, Ms(last - stop));
    return true;
}

bool EchoTrial(Listener& ears, std::vector<std::uint8_t>& sound, double& ms) {
    const auto start = Clock::now();
    PlayWaveData(sound.data(), sound.size(), kRate, 8, 1);
    Clock::time_point first;
    while (!ears.Loud(start, true, first) && Clock::now() - start < std::chrono::seconds(1)) {
        DelayMs(1);
    }
    while (WavePlaying()) DelayMs(5);
    DelayMs(60);
    if (!ears.Loud(start, true, first)) return false;
    ms = Ms(first - start);
    return true;
}

}  // namespace

int main() {
    servers::SoundServer server;
    std::string why;
    if (!server.Start(why)) {
        std::printf("sound_latency: no sound server (%s)\n", why.c_str());
        return 1;
    }
    ::setenv("PULSE_SERVER", server.Socket().c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    ::setenv("KELMAR_REALTIME", "1", 1);
    ::unsetenv("KELMAR_BACKEND");
    Listener ears(server.Env() +
                  " parec -d nul.monitor --format=s16le --rate=11025 --channels=1 --latency-msec=2 "
                  "2>/dev/null");
    servers::WaitFor([&ears] { return ears.Started(); }, 5000);
    plat::RunWithoutWindow();
    StartUnits();
    std::vector<std::uint8_t> longSound = Tone(2000), keyEcho = Tone(150);
    std::vector<double> resets, echoes;
    double ms = 0;
    for (int i = 0; i < kTrials; ++i) {
        if (ResetTrial(ears, longSound, ms)) resets.push_back(ms);
        if (EchoTrial(ears, keyEcho, ms)) echoes.push_back(ms);
    }
    PlayWaveData(longSound.data(), longSound.size(), kRate, 8, 1);
    DelayMs(200);
    std::string latency = servers::Output(
        server.Env() + " pactl list sink-inputs | grep -i latency | tr -s ' \\t\\n' ' '");
    StopWave();
    std::printf("sound: PulseAudio null sink, 11025 Hz 8-bit mono\n");
    Report("stop (waveOutReset) to silence at the monitor", resets, 20);
    Report("idle device: play to the first sample heard", echoes, 20);
    std::printf("server's latency for the stream:%s\n", latency.c_str());
    plat::ExitProcess(0);
}
