// The module program run by a test on pipes, as the server runs it: commands written to its
// standard input, its replies and events read from its standard output line by line, the
// sound events taken apart (samples decoded) rather than shown as lines.
#pragma once
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "tests/platform/servers.h"

namespace modtest {

struct Heard {
    std::vector<std::string> lines;  // every line but the sound events
    std::vector<std::int16_t> samples;
    int rate = 0;
    int audioEvents = 0;
    bool noteSound = false;  // a line "(sound)" stands for each run of sound events
};

class ModulePipe {
public:
    // What the program writes on its standard error goes to `errorFile` when one is named.
    explicit ModulePipe(const std::string& program, std::vector<std::string> env = {},
                        const std::string& errorFile = {}) {
        int in[2], out[2];
        if (::pipe(in) != 0 || ::pipe(out) != 0) return;
        pid_ = ::fork();
        if (pid_ == 0) {
            ::dup2(in[0], 0);
            ::dup2(out[1], 1);
            int null = ::open("/dev/null", O_WRONLY);
            if (!errorFile.empty()) {
                ::dup2(::open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600), 2);
            } else if (!std::getenv("KELMAR_MODULE_LOG")) {
                ::dup2(null, 2);
            }
            ::close(in[1]);
            ::close(out[0]);
            for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
            ::execl(program.c_str(), program.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::close(in[0]);
        ::close(out[1]);
        to_ = in[1];
        from_ = out[0];
    }
    ~ModulePipe() {
        if (to_ >= 0) ::close(to_);
        if (from_ >= 0) ::close(from_);
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    ModulePipe(const ModulePipe&) = delete;
    ModulePipe& operator=(const ModulePipe&) = delete;

    void Send(const std::string& bytes) {
        std::size_t done = 0;
        while (done < bytes.size()) {
            ssize_t n = ::write(to_, bytes.data() + done, bytes.size() - done);
            if (n <= 0) return;
            done += static_cast<std::size_t>(n);
        }
    }
    pid_t Pid() const { return pid_; }
    void CloseInput() {
        ::close(to_);
        to_ = -1;
    }

    // The next line, without its line feed; false when none came in time.
    bool Line(std::string& line, int timeoutMs = servers::kPatienceMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            std::size_t end = buffer_.find('\n');
            if (end != std::string::npos) {
                line = buffer_.substr(0, end);
                buffer_.erase(0, end + 1);
                return true;
            }
            auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                until - std::chrono::steady_clock::now());
            if (left.count() <= 0) return false;
            pollfd p{from_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left.count())) <= 0) continue;
            char chunk[65536];
            ssize_t n = ::read(from_, chunk, sizeof chunk);
            if (n <= 0) return false;
            buffer_.append(chunk, static_cast<std::size_t>(n));
        }
    }

    // Lines up to and including one for which `last` is true, sound events taken apart.
    template <typename Pred>
    bool Until(Heard& heard, Pred last, int timeoutMs = servers::kPatienceMs) {
        std::string line;
        while (Line(line, timeoutMs)) {
            if (line.rfind("705-", 0) == 0) {
                TakeAudioLine(heard, line);
                continue;
            }
            if (line == "705 AUDIO") {
                ++heard.audioEvents;
                if (heard.noteSound && (heard.lines.empty() || heard.lines.back() != "(sound)"))
                    heard.lines.push_back("(sound)");
                continue;
            }
            heard.lines.push_back(line);
            if (last(line)) return true;
        }
        return false;
    }

    // Ends it and gives its exit status (-1 when it did not end in time).
    int Wait(int timeoutMs = servers::kPatienceMs) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < until) {
            int status = 0;
            if (::waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            ::usleep(10000);
        }
        return -1;
    }

private:
    static void TakeAudioLine(Heard& heard, const std::string& line) {
        if (line.rfind("705-sample_rate=", 0) == 0) heard.rate = std::atoi(line.c_str() + 16);
        if (line.rfind("705-AUDIO", 0) != 0 || line.size() < 10) return;
        std::vector<std::uint8_t> bytes;
        for (std::size_t i = 10; i < line.size(); ++i) {
            auto b = static_cast<std::uint8_t>(line[i]);
            if (b == 0x7D && i + 1 < line.size()) b = static_cast<std::uint8_t>(line[++i]) ^ 0x20;
            bytes.push_back(b);
        }
        for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
            heard.samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }

    pid_t pid_ = -1;
    int to_ = -1;
    int from_ = -1;
    std::string buffer_;
};

// The built module, reading the build's own configuration whatever is installed on the
// machine; set by the tests' main, so read when a test runs.
inline std::string Module() {
    return std::string(std::getenv("KELMAR_BIN_DIR")) + "/sd_kelmar";
}
inline std::vector<std::string> BuildEnvironment() {
    return {"KELMAR_BACKEND=headless",
            "KELMAR_WINDIR=" + std::string(std::getenv("KELMAR_SHARE_DIR"))};
}

inline bool IsEnd(const std::string& line) {
    return line == "702 END" || line == "703 STOP" || line == "704 PAUSE";
}

inline double Seconds(const Heard& heard) {
    return heard.rate > 0 ? static_cast<double>(heard.samples.size()) / heard.rate : 0;
}

// Root mean square of the samples: speech is well above the silence of zeros.
inline double Loudness(const std::vector<std::int16_t>& samples) {
    if (samples.empty()) return 0;
    double sum = 0;
    for (std::int16_t s : samples) sum += static_cast<double>(s) * s;
    return std::sqrt(sum / samples.size());
}

}  // namespace modtest
