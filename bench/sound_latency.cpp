// How soon sound answers, against a real PulseAudio (or PipeWire) with a null sink started here,
// heard through its monitor: the wave output's stop (waveOutReset underneath) to silence, and a
// sound started on the idle device (a typed key's echo) to its first sample. 100 trials each,
// p50 and p99, goals 20 ms and 20 ms; the server's own latency for the stream and the drop-outs
// heard within the sounds are printed alongside, and the machine's load. `load` makes a load of
// its own for the run, the same every time: a busy loop on every core and one more, and a
// writer syncing every block it writes to disk.
//
// When a sample was heard is read from the monitor's own clock, not from when the recorder
// happened to hand it over: the null sink renders in real time, so sample k of the recording
// was rendered at T0 + k / rate. T0 is the earliest any piece of the recording arrived, less its
// length in time, taken over the pieces near the sample (the lower envelope: a recorder that
// was scheduled late only arrives later, never earlier). The figures then hold the program's
// latency and the server's, not parec's or this process's scheduling. How the recorder
// received them is printed too, to show how much of a tail the measurement itself adds.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "bench/latency_figures.h"
#include "crt/crt.h"
#include "platform/os/process.h"
#include "programs/units.h"
#include "speech/wave.h"
#include "tests/platform/servers.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kToneRate = 11025;
// The null sink's own rate: recording at it spares the server a resampler (and its delay).
constexpr int kMonitorRate = 44100;
constexpr int kTrials = 100;
constexpr int kLoud = 600;
// The pieces of the recording that date a sample: those within this many seconds of it.
constexpr double kEnvelopeSeconds = 1.0;
// How long a stop is listened to: what plays on later is not counted.
constexpr std::chrono::milliseconds kQuietAfterStop{150};

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The monitor as recorded: every piece read, with when it arrived and where loud samples were.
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
    bool Started() const { return started_; }
    void PrintDropOuts() {
        std::lock_guard<std::mutex> hold(lock_);
        std::printf("drop-outs heard within sounds: %d, %.0f ms in all\n", dropOuts_, dropOutMs_);
    }

    // Whether anything loud arrived after `from` (a cheap look, for waiting).
    bool Heard(Clock::time_point from) {
        std::lock_guard<std::mutex> hold(lock_);
        for (std::size_t i = FirstArrivedAfter(from); i < pieces_.size(); ++i) {
            if (pieces_[i].firstLoud >= 0) return true;
        }
        return false;
    }

    // Once every trial is recorded: how fast the monitor's clock runs against ours. The null
    // sink renders a little faster than its nominal rate (0.08 % here: its time advances by
    // truncated microseconds per chunk), which over a run of a minute would be 50 ms.
    void Settle() {
        std::lock_guard<std::mutex> hold(lock_);
        double n = 0, sx = 0, sy = 0, sxx = 0, sxy = 0;
        for (std::size_t i = 0; i < pieces_.size();) {
            const std::int64_t block = pieces_[i].end / kMonitorRate;
            double x = 0, y = std::numeric_limits<double>::max();
            for (; i < pieces_.size() && pieces_[i].end / kMonitorRate == block; ++i) {
                if (Lateness(pieces_[i], 0) < y) std::tie(x, y) = Point(pieces_[i]);
            }
            n += 1, sx += x, sy += y, sxx += x * x, sxy += x * y;
        }
        drift_ = n > 1 && n * sxx != sx * sx ? (n * sxy - sx * sy) / (n * sxx - sx * sx) : 0;
    }

    // The first or the last loud sample dated from `from` to `until`: its time on the
    // monitor's clock and when the recorder received it. A sample is never dated after it
    // arrived, so the pieces that arrived before `from` are passed over.
    bool Loud(Clock::time_point from, Clock::time_point until, bool first, Clock::time_point& dated,
              Clock::time_point& received) {
        std::lock_guard<std::mutex> hold(lock_);
        bool found = false;
        for (std::size_t i = FirstArrivedAfter(from); i < pieces_.size(); ++i) {
            const Piece& p = pieces_[i];
            if (p.firstLoud < 0) continue;
            const Clock::time_point at = DateOf(first ? p.firstLoud : p.lastLoud);
            if (at > until) break;
            if (at < from) continue;
            dated = at;
            received = p.arrival;
            found = true;
            if (first) break;
        }
        return found;
    }

private:
    struct Piece {
        Clock::time_point arrival;
        std::int64_t end = 0;                        // samples received with it, in all
        std::int64_t firstLoud = -1, lastLoud = -1;  // sample indices, -1 when quiet
    };

    // A piece as (seconds of sound received, milliseconds by which it arrived after that much
    // sound would have lasted since the recording began).
    std::pair<double, double> Point(const Piece& p) const {
        const double x = double(p.end) / kMonitorRate;
        return {x, Ms(p.arrival - base_) - 1000 * x};
    }

    // How late the piece arrived against the monitor's clock, less a constant.
    double Lateness(const Piece& p, double drift) const {
        auto [x, y] = Point(p);
        return y - drift * x;
    }

    std::size_t FirstArrivedAfter(Clock::time_point from) const {
        auto it =
            std::lower_bound(pieces_.begin(), pieces_.end(), from,
                             [](const Piece& p, Clock::time_point t) { return p.arrival < t; });
        return static_cast<std::size_t>(it - pieces_.begin());
    }

    // With the lock held: the monitor's time of sample k, from the pieces that arrived soonest
    // around it.
    Clock::time_point DateOf(std::int64_t k) const {
        const auto window = static_cast<std::int64_t>(kEnvelopeSeconds * kMonitorRate);
        auto it = std::lower_bound(pieces_.begin(), pieces_.end(), k - window,
                                   [](const Piece& p, std::int64_t e) { return p.end < e; });
        double soonest = std::numeric_limits<double>::max();
        for (; it != pieces_.end() && it->end <= k + window; ++it) {
            soonest = std::min(soonest, Lateness(*it, drift_));
        }
        const double x = double(k) / kMonitorRate;
        return base_ +
               std::chrono::duration_cast<Clock::duration>(
                   std::chrono::duration<double, std::milli>(soonest + (1000 + drift_) * x));
    }

    // Silence within a sound: the stream ran dry (the sounds of the trials are kept further
    // apart than this).
    void NoteDropOut(std::int64_t loud) {
        const std::int64_t gap = loud - lastLoud_;
        if (lastLoud_ >= 0 && gap > kMonitorRate / 2000 && gap < kMonitorRate / 20) {
            ++dropOuts_;
            dropOutMs_ += 1000.0 * double(gap) / kMonitorRate;
        }
        lastLoud_ = loud;
    }

    void Run() {
        std::int16_t buffer[2048];
        std::int64_t received = 0;
        while (!stop_ && pipe_) {
            const ssize_t n = ::read(fileno(pipe_), buffer, sizeof buffer);
            if (n <= 0) return;
            Piece p;
            p.arrival = Clock::now();
            for (ssize_t i = 0; i < n / 2; ++i) {
                if (std::abs(int{buffer[i]}) <= kLoud) continue;
                if (p.firstLoud < 0) p.firstLoud = received + i;
                p.lastLoud = received + i;
                NoteDropOut(received + i);
            }
            received += n / 2;
            p.end = received;
            std::lock_guard<std::mutex> hold(lock_);
            if (pieces_.empty()) base_ = p.arrival;
            pieces_.push_back(p);
            started_ = true;
        }
    }

    FILE* pipe_;
    std::thread thread_;
    std::atomic<bool> stop_{false}, started_{false};
    std::mutex lock_;
    std::vector<Piece> pieces_;
    Clock::time_point base_;
    double drift_ = 0;
    std::int64_t lastLoud_ = -1;
    int dropOuts_ = 0;
    double dropOutMs_ = 0;  // milliseconds the monitor's clock loses per second of sound
};

std::vector<std::uint8_t> Tone(int milliseconds) {
    std::vector<std::uint8_t> s(static_cast<std::size_t>(kToneRate * milliseconds / 1000));
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<std::uint8_t>(128 + 90 * std::sin(2 * M_PI * 700 * i / kToneRate));
    }
    return s;
}

void Report(const char* what, std::vector<double> figures, double goal) {
    if (figures.empty()) {
        std::printf("  %-46s no trial heard\n", what);
        return;
    }
    std::sort(figures.begin(), figures.end());
    std::printf("  %-46s p50 %5.1f ms  p99 %5.1f ms  worst %5.1f ms", what,
                bench::Percentile(figures, 50), bench::Percentile(figures, 99), figures.back());
    if (goal > 0) std::printf("  (goal %.0f ms, %zu trials)", goal, figures.size());
    std::printf("\n");
}

struct Figures {
    std::vector<double> dated, received;
};

// One trial's moments, measured once the whole run is recorded.
struct Trial {
    Clock::time_point start, stop;
};

// Plays until the monitor hears it, then stops.
Trial ResetTrial(Listener& ears, std::vector<std::uint8_t>& sound) {
    Trial t;
    t.start = Clock::now();
    PlayWaveData(sound.data(), sound.size(), kToneRate, 8, 1);
    while (!ears.Heard(t.start) && Clock::now() - t.start < std::chrono::seconds(1)) DelayMs(2);
    DelayMs(50);
    t.stop = Clock::now();
    StopWave();
    // Listened to for kQuietAfterStop, and the next trial's sound kept well clear of that: on
    // PipeWire's monitor a date can come a period early, which took the next sound's first
    // sample for the end of this one.
    DelayMs(static_cast<unsigned>(kQuietAfterStop.count()) + 100);
    return t;
}

Trial EchoTrial(std::vector<std::uint8_t>& sound) {
    Trial t;
    t.start = Clock::now();
    PlayWaveData(sound.data(), sound.size(), kToneRate, 8, 1);
    while (WavePlaying()) DelayMs(5);
    DelayMs(60);
    return t;
}

// The last sound heard after the stop.
void MeasureReset(Listener& ears, const Trial& t, Figures& out) {
    Clock::time_point dated, received;
    if (!ears.Loud(t.start, t.stop + kQuietAfterStop, false, dated, received)) return;
    out.dated.push_back(std::max(0.0, Ms(dated - t.stop)));
    out.received.push_back(std::max(0.0, Ms(received - t.stop)));
}

// The first sound heard after the start. Looked for a little before the start, so that a date
// a fraction of a millisecond early does not pass over its piece; the sound before ended a
// hundred milliseconds earlier.
void MeasureEcho(Listener& ears, const Trial& t, Figures& out) {
    Clock::time_point dated, received;
    if (!ears.Loud(t.start - std::chrono::milliseconds(20), t.start + std::chrono::seconds(1), true,
                   dated, received)) {
        return;
    }
    out.dated.push_back(std::max(0.0, Ms(dated - t.start)));
    out.received.push_back(std::max(0.0, Ms(received - t.start)));
}

// What the run is asked for on the command line.
struct Modes {
    bool throughSdl = false;
    bool pipeWire = false;
    bool load = false;
};

// The load the run makes for itself, in processes of its own ended by their ids: `busy` loops
// that never sleep, and a writer that writes blocks of 64 KiB to a file, syncing each to disk
// (the file wraps at 64 MiB).
class MadeLoad {
public:
    MadeLoad(int busy, const std::string& file) {
        for (int i = 0; i < busy; ++i) Start([] { Spin(); });
        Start([file] { Write(file); });
    }
    ~MadeLoad() {
        for (pid_t pid : children_) ::kill(pid, SIGKILL);
        for (pid_t pid : children_) ::waitpid(pid, nullptr, 0);
    }
    MadeLoad(const MadeLoad&) = delete;
    MadeLoad& operator=(const MadeLoad&) = delete;

private:
    template <typename F>
    void Start(F work) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            work();
            ::_exit(0);
        }
        if (pid > 0) children_.push_back(pid);
    }
    [[noreturn]] static void Spin() {
        std::uint64_t n = 0;
        for (;;) asm volatile("" : "+r"(n));
    }
    static void Write(const std::string& file) {
        const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (fd < 0) return;
        static char block[64 * 1024];
        std::memset(block, 'k', sizeof block);
        for (std::size_t at = 0;; at = (at + sizeof block) % (64u << 20)) {
            if (::pwrite(fd, block, sizeof block, static_cast<off_t>(at)) < 0) return;
            ::fdatasync(fd);
        }
    }
    std::vector<pid_t> children_;
};

}  // namespace

int Run(const Modes& modes) {
    servers::SoundServer server("norewinds=1", modes.pipeWire ? servers::SoundKind::PipeWire
                                                              : servers::SoundKind::PulseAudio);
    std::string why;
    if (!server.Start(why)) {
        std::printf("sound_latency: no sound server (%s)\n", why.c_str());
        return 1;
    }
    ::setenv("PULSE_SERVER", server.Socket().c_str(), 1);
    ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
    ::setenv("KELMAR_REALTIME", "1", 1);
    ::unsetenv("KELMAR_BACKEND");
    if (modes.throughSdl) ::setenv("KELMAR_SOUND", "sdl", 1);
    const int cores = static_cast<int>(std::thread::hardware_concurrency());
    std::unique_ptr<MadeLoad> load;
    if (modes.load) load = std::make_unique<MadeLoad>(cores + 1, server.folder() / "load.bin");
    const std::string loadBefore = bench::MachineLoad();
    Listener ears(servers::RealTimePrefix() + server.Env() +
                  " parec -d nul.monitor --format=s16le --rate=" + std::to_string(kMonitorRate) +
                  " --channels=1 --latency-msec=2 2>/dev/null");
    servers::WaitFor([&ears] { return ears.Started(); }, 5000);
    plat::RunWithoutWindow();
    StartUnits();
    std::vector<std::uint8_t> longSound = Tone(2000), keyEcho = Tone(150);
    std::vector<Trial> resetTrials, echoTrials;
    for (int i = 0; i < kTrials; ++i) {
        resetTrials.push_back(ResetTrial(ears, longSound));
        echoTrials.push_back(EchoTrial(keyEcho));
    }
    PlayWaveData(longSound.data(), longSound.size(), kToneRate, 8, 1);
    DelayMs(200);
    const std::string latency = servers::Output(
        server.Env() +
        " pactl list sink-inputs | grep -i -E 'latency|media.name' | tr -s ' \\t\\n' ' '");
    StopWave();
    const std::string loadAfter = bench::MachineLoad();
    load.reset();
    ears.Settle();
    Figures resets, echoes;
    for (const Trial& t : resetTrials) MeasureReset(ears, t, resets);
    for (const Trial& t : echoTrials) MeasureEcho(ears, t, echoes);
    std::printf("sound: %s to a %s null sink, 11025 Hz 8-bit mono; load %s to %s\n",
                modes.throughSdl ? "through SDL's audio callback" : "straight", server.Name(),
                loadBefore.c_str(), loadAfter.c_str());
    if (modes.load) {
        std::printf(
            "load made for the run: %d busy loops on %d cores, a writer syncing every 64 "
            "KiB block\n",
            cores + 1, cores);
    }
    std::printf(
        "on the monitor's clock (dates good to about 2 ms, what the sink renders ahead):\n");
    Report("stop (waveOutReset) to silence at the monitor", resets.dated, 20);
    Report("idle device: play to the first sample heard", echoes.dated, 20);
    std::printf("as the recorder (parec, 2 ms pieces) received them:\n");
    Report("stop (waveOutReset) to silence at the monitor", resets.received, 0);
    Report("idle device: play to the first sample heard", echoes.received, 0);
    std::printf("server's latency for the stream:%s\n", latency.c_str());
    ears.PrintDropOuts();
    return 0;
}

namespace {

constexpr const char* kHelp =
    "usage: sound_latency [pipewire] [sdl] [load]\n"
    "  Measures the sound device against a sound server started for the run, with a null\n"
    "  sink heard through its monitor: stop to silence, idle device to first sample (p50,\n"
    "  p99 of 100 trials each), the drop-outs heard within sounds and the machine's load.\n"
    "  (none)    PulseAudio, the program's device straight to the server\n"
    "  pipewire  PipeWire with pipewire-pulse and wireplumber instead of PulseAudio\n"
    "  sdl       through SDL's audio callback instead of straight\n"
    "  load      with a load made for the run: a busy loop on every core and one more,\n"
    "            and a writer syncing every block it writes to disk\n";

// False (and the usage on standard error) on a word it does not know.
bool ReadModes(int argc, char** argv, Modes& modes, bool& help) {
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (word == "--help" || word == "-h") {
            help = true;
        } else if (word == "sdl") {
            modes.throughSdl = true;
        } else if (word == "pipewire") {
            modes.pipeWire = true;
        } else if (word == "load") {
            modes.load = true;
        } else {
            std::fprintf(stderr, "sound_latency: unknown mode \"%s\"\n%s", word.c_str(), kHelp);
            return false;
        }
    }
    return true;
}

}  // namespace

// The modes combine: `sound_latency pipewire load` measures PipeWire under the made load. The
// servers, the load and the recorder stop before the program ends.
int main(int argc, char** argv) {
    Modes modes;
    bool help = false;
    if (!ReadModes(argc, argv, modes, help)) return 2;
    if (help) {
        std::fputs(kHelp, stdout);
        return 0;
    }
    plat::ExitProcess(Run(modes));
}
