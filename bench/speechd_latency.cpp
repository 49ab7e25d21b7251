// Our speech-dispatcher module against Debian's espeak-ng module, in the same run, through a
// real speech-dispatcher playing to a PulseAudio null sink that is recorded: from the SPEAK
// sent on a client's connection to the first sample heard, and from the client's CANCEL to the
// last, p50 and p99 over 50 sentences each. Then the module's start: INIT to its reply, with
// both voices loaded, on the module's own pipes (espeak-ng's module alongside).
//
// A sample is dated on the monitor's clock, not by when the recorder handed it over: the null
// sink renders in real time, so sample k was played at T0 + k / rate, T0 taken as the earliest
// any piece near it could have been rendered (arrival less its length in time).
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/latency_figures.h"
#include "tests/platform/servers.h"
#include "tests/speechd/module_pipe.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kMonitorRate = 44100;
constexpr int kLoud = 500;
constexpr int kSentences = 50;
constexpr int kStarts = 20;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

// The monitor, recorded by parec in small pieces on a thread of its own.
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
    // The first (or last) loud sample played between two moments, dated; false when none.
    bool Loud(Clock::time_point from, Clock::time_point until, bool first, Clock::time_point& at) {
        std::lock_guard<std::mutex> hold(lock_);
        bool found = false;
        for (const Piece& p : pieces_) {
            if (p.firstLoud < 0) continue;
            const Clock::time_point dated = DateOf(first ? p.firstLoud : p.lastLoud);
            if (dated < from || dated > until) continue;
            at = dated;
            found = true;
            if (first) break;
        }
        return found;
    }

private:
    struct Piece {
        Clock::time_point arrival;
        std::int64_t end = 0;
        std::int64_t firstLoud = -1, lastLoud = -1;
    };
    void Run() {
        std::int16_t buffer[256];
        std::int64_t total = 0;
        std::size_t n;
        while (!stop_ && (n = std::fread(buffer, 2, 256, pipe_)) > 0) {
            Piece p;
            p.arrival = Clock::now();
            for (std::size_t i = 0; i < n; ++i) {
                if (std::abs(int{buffer[i]}) < kLoud) continue;
                if (p.firstLoud < 0) p.firstLoud = total + static_cast<std::int64_t>(i);
                p.lastLoud = total + static_cast<std::int64_t>(i);
            }
            total += static_cast<std::int64_t>(n);
            p.end = total;
            std::lock_guard<std::mutex> hold(lock_);
            pieces_.push_back(p);
        }
    }
    // The lower envelope of (arrival - end / rate) over the pieces within a second.
    Clock::time_point DateOf(std::int64_t sample) const {
        Clock::time_point best = Clock::time_point::max();
        for (const Piece& p : pieces_) {
            if (std::llabs(p.end - sample) > kMonitorRate) continue;
            auto t0 = p.arrival - std::chrono::microseconds(p.end * 1'000'000 / kMonitorRate);
            best = std::min(best, t0);
        }
        return best + std::chrono::microseconds(sample * 1'000'000 / kMonitorRate);
    }

    FILE* pipe_;
    std::thread thread_;
    std::atomic<bool> stop_{false};
    std::mutex lock_;
    std::vector<Piece> pieces_;
};

// A client's connection to the server, speaking SSIP itself so that no program's start is
// counted.
class Client {
public:
    explicit Client(const std::string& socketPath) {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a{};
        a.sun_family = AF_UNIX;
        std::snprintf(a.sun_path, sizeof a.sun_path, "%s", socketPath.c_str());
        if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) fd_ = -1;
    }
    ~Client() {
        if (fd_ >= 0) ::close(fd_);
    }
    bool Ok() const { return fd_ >= 0; }
    // Sends a command and gives the last line of its reply.
    std::string Ask(const std::string& command) {
        std::string line = command + "\r\n";
        if (::write(fd_, line.data(), line.size()) < 0) return {};
        for (;;) {
            std::size_t end;
            while ((end = buffer_.find("\r\n")) == std::string::npos) {
                char chunk[4096];
                ssize_t n = ::read(fd_, chunk, sizeof chunk);
                if (n <= 0) return {};
                buffer_.append(chunk, static_cast<std::size_t>(n));
            }
            std::string reply = buffer_.substr(0, end);
            buffer_.erase(0, end + 2);
            if (reply.size() > 3 && reply[3] == ' ') return reply;
        }
    }

private:
    int fd_ = -1;
    std::string buffer_;
};

struct Figures {
    std::vector<double> first, stop;
    int slowestFirst = -1;  // which sentence waited longest for its first sample
};

void Print(const char* module, Figures& f) {
    for (auto* v : {&f.first, &f.stop}) std::sort(v->begin(), v->end());
    auto show = [](const char* what, const std::vector<double>& v) {
        if (v.empty()) return std::printf("  %-26s no figure\n", what), void();
        std::printf("  %-26s p50 %6.1f ms  p99 %6.1f ms  worst %6.1f ms  (%zu trials)\n", what,
                    bench::Percentile(v, 50), bench::Percentile(v, 99), v.back(), v.size());
    };
    std::printf("%s\n", module);
    show("SPEAK to first sample", f.first);
    show("CANCEL to silence", f.stop);
    std::printf("  slowest first sample: sentence %d of the run\n", f.slowestFirst + 1);
}

const char* kSentencesText[] = {
    "O prazo para entregar a declara\xC3\xA7\xC3\xA3o termina em 30/04/2025, \xC3\xA0s 23h59.",
    "A conta de luz deste m\xC3\xAAs veio em R$ 187,45, bem acima da anterior.",
    "Pegue o \xC3\xB4nibus 8012 na pra\xC3\xA7"
    "a central e des\xC3\xA7"
    "a no terceiro ponto.",
    "A reuni\xC3\xA3o foi remarcada para a pr\xC3\xB3xima segunda-feira pela manh\xC3\xA3.",
    "Foram vendidas 2.345 unidades no primeiro trimestre do ano passado.",
};

struct Trial {
    bool spoke = false;
    double firstMs = 0, stopMs = 0;
};

// One sentence: SPEAK to its first sample, then half a second of it, then CANCEL to silence.
Trial SpeakAndCancel(Client& c, Listener& ears, const char* sentence) {
    Trial t;
    c.Ask("SPEAK");
    const Clock::time_point sent = Clock::now();
    c.Ask(std::string(sentence) + "\r\n.");
    Clock::time_point heard;
    t.spoke = servers::WaitFor([&] { return ears.Loud(sent, Clock::now(), true, heard); }, 5000);
    if (t.spoke) t.firstMs = Ms(heard - sent);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const Clock::time_point cancelled = Clock::now();
    c.Ask("CANCEL SELF");
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    Clock::time_point last;
    if (t.spoke && ears.Loud(cancelled, Clock::now(), false, last)) t.stopMs = Ms(last - cancelled);
    return t;
}

// The first message the server sends to a module waits for the server to open its own sound
// output (its log: "Using pulse audio output method", 47 ms to 0.9 s after the text came in,
// with the module idle meanwhile): whichever module is measured first paid it. Each module's
// run starts with one message, shown apart, so that the fifty compare the modules alone.
Figures Measure(const std::string& module, const std::string& socket, Listener& ears) {
    Figures f;
    Client c(socket);
    if (!c.Ok()) return f;
    c.Ask("SET SELF CLIENT_NAME root:bench:main");
    c.Ask("SET SELF OUTPUT_MODULE " + module);
    c.Ask("SET SELF LANGUAGE pt-BR");
    const Trial opening = SpeakAndCancel(c, ears, kSentencesText[0]);
    std::printf("%s: the run's opening message, to its first sample: %.1f ms\n", module.c_str(),
                opening.firstMs);
    for (int i = 0; i < kSentences; ++i) {
        const Trial t = SpeakAndCancel(c, ears, kSentencesText[i % 5]);
        if (!t.spoke) continue;
        if (f.first.empty() || t.firstMs > *std::max_element(f.first.begin(), f.first.end()))
            f.slowestFirst = i;
        f.first.push_back(t.firstMs);
        f.stop.push_back(t.stopMs);
    }
    return f;
}

// INIT to its reply on the module's own pipes, the program already started.
std::vector<double> Starts(const std::string& program, const std::vector<std::string>& env) {
    std::vector<double> ms;
    for (int i = 0; i < kStarts; ++i) {
        modtest::ModulePipe m(program, env);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        const Clock::time_point sent = Clock::now();
        m.Send("INIT\n");
        modtest::Heard heard;
        if (m.Until(heard, [](const std::string& l) { return l.size() > 3 && l[3] == ' '; }))
            ms.push_back(Ms(Clock::now() - sent));
        m.Send("QUIT\n");
    }
    std::sort(ms.begin(), ms.end());
    return ms;
}

}  // namespace

int main() {
    if (!servers::Have("speech-dispatcher")) {
        std::printf("speech-dispatcher is not installed\n");
        return 1;
    }
    const std::string bin = KELMAR_BENCH_BIN_DIR, share = KELMAR_BENCH_SHARE_DIR;
    servers::SoundServer sound;
    std::string why;
    if (!sound.Start(why)) {
        std::printf("%s\n", why.c_str());
        return 1;
    }
    servers::Folder folder("speechd_bench");
    const std::string conf = folder / "conf";
    std::filesystem::create_directories(conf + "/modules");
    std::filesystem::create_directories(folder.path() / "log");
    std::ofstream(conf + "/speechd.conf")
        << "LogLevel 2\nLogDir " << servers::Quote(folder / "log") << "\n"
        << "AudioOutputMethod \"pulse\"\n"
        << "AddModule \"kelmar\" \"" << bin << "/sd_kelmar\" \"kelmar.conf\"\n"
        << "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
        << "DefaultModule kelmar\nDefaultLanguage \"pt-BR\"\n";
    std::ofstream(conf + "/modules/kelmar.conf") << "KelmarConfigFolder \"" << share << "\"\n";
    std::ofstream(conf + "/modules/espeak-ng.conf") << "\n";
    const std::string socket = folder / "speechd.sock";
    servers::Process server(sound.Env() + " KELMAR_BACKEND=headless speech-dispatcher -s -t 0 -C " +
                            servers::Quote(conf) + " -S " + servers::Quote(socket) + " >" +
                            servers::Quote(folder / "server.log") + " 2>&1");
    if (!servers::WaitFor([&] { return std::filesystem::exists(socket); }, 60000)) {
        std::printf("speech-dispatcher did not start\n");
        return 1;
    }
    Listener ears(sound.Env() + " parec -d nul.monitor --format=s16le --rate=" +
                  std::to_string(kMonitorRate) + " --channels=1 --latency-msec=2");
    std::this_thread::sleep_for(std::chrono::seconds(1));
    std::printf("speech-dispatcher to a null sink, %d sentences each; machine load %s\n",
                kSentences, bench::MachineLoad().c_str());
    Figures ours = Measure("kelmar", socket, ears);
    Figures espeak = Measure("espeak-ng", socket, ears);
    Print("sd_kelmar (natural voice)", ours);
    Print("sd_espeak-ng (pt-br)", espeak);

    const std::vector<std::string> env = {"KELMAR_BACKEND=headless", "KELMAR_WINDIR=" + share};
    std::vector<double> kelmarStart = Starts(bin + "/sd_kelmar", env);
    std::vector<double> espeakStart = Starts("/usr/lib/speech-dispatcher-modules/sd_espeak-ng", {});
    for (auto [name, v] : {std::pair{"sd_kelmar, both voices", &kelmarStart},
                           std::pair{"sd_espeak-ng", &espeakStart}}) {
        if (v->empty()) continue;
        std::printf("INIT to ready, %-22s p50 %6.1f ms  p99 %6.1f ms  (%zu starts)\n", name,
                    bench::Percentile(*v, 50), bench::Percentile(*v, 99), v->size());
    }
    return 0;
}
