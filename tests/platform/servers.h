// Real servers for the tests of the window, the terminal and the sound: an X display (Xvfb), a
// terminal (tmux) and a sound server (PulseAudio or PipeWire with a null sink), each started by the
// test on its own display number, socket or runtime folder, and stopped by its process id.
#pragma once
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <utility>

namespace servers {

namespace fs = std::filesystem;

// Single quotes for the shell.
inline std::string Quote(const std::string& s) {
    std::string out = "'";
    for (char c : s) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

// Runs a shell command and gives its standard output.
inline std::string Output(const std::string& command) {
    std::string out;
    if (FILE* p = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
        ::pclose(p);
    }
    return out;
}

inline bool Have(const std::string& program) {
    return std::system(("command -v " + program + " >/dev/null 2>&1").c_str()) == 0;
}

// How long a test waits for a program, a server or a window to reach a state it must reach:
// enough for a sanitizer build on a machine loaded twice over. A wait that succeeds returns as
// soon as it can, so only a failing test pays for it.
constexpr int kPatienceMs = 180000;

// Waits (polling) until `done` is true; false when the time ran out.
inline bool WaitFor(const std::function<bool()>& done, int milliseconds) {
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// A program started in the background; stopped by its id (SIGTERM, then SIGKILL).
class Process {
public:
    Process() = default;
    // `group`: the command starts helpers of its own, all of which Stop ends with it (they are in
    // the process group it leads).
    explicit Process(const std::string& shellCommand, bool group = false) : group_(group) {
        pid_ = ::fork();
        if (pid_ == 0) {
            ::setpgid(0, 0);
            ::execl("/bin/sh", "sh", "-c", ("exec " + shellCommand).c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
    }
    ~Process() { Stop(); }
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;
    Process(Process&& o) noexcept : pid_(o.pid_), group_(o.group_) { o.pid_ = -1; }
    Process& operator=(Process&& o) noexcept {
        Stop();
        pid_ = o.pid_;
        group_ = o.group_;
        o.pid_ = -1;
        return *this;
    }

    pid_t pid() const { return pid_; }
    // False once it has ended (and it is then reaped, so that Stop signals nobody).
    bool Running() {
        if (pid_ <= 0) return false;
        if (::waitpid(pid_, nullptr, WNOHANG) == 0) return true;
        pid_ = -1;
        return false;
    }
    void Stop() {
        if (pid_ <= 0) return;
        const pid_t target = group_ ? -pid_ : pid_;
        ::kill(target, SIGTERM);
        if (!WaitFor([this] { return ::waitpid(pid_, nullptr, WNOHANG) != 0; }, 3000)) {
            ::kill(target, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        if (group_) ::kill(target, SIGKILL);  // helpers that outlived their leader
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
    bool group_ = false;
};

// A folder of its own under the temporary folder, removed at the end.
class Folder {
public:
    explicit Folder(const std::string& what) {
        static int made = 0;
        path_ = fs::temp_directory_path() / ("kelmar_" + what + "_" + std::to_string(::getpid()) +
                                             "_" + std::to_string(++made));
        fs::remove_all(path_);
        fs::create_directories(path_);
        ::chmod(path_.c_str(), 0700);
    }
    ~Folder() { fs::remove_all(path_); }
    const fs::path& path() const { return path_; }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    fs::path path_;
};

// Xvfb at 1024 x 768 on a display number it chooses itself (-displayfd), so that tests that
// run at the same time never share one. A benchmark starts it `realTime` where it may (as root),
// so that an X server starved by a busy machine is not taken for the program's latency.
class Display {
public:
    Display() : folder_("xvfb") {}
    bool Start(std::string& why, bool realTime = false) {
        if (!Have("Xvfb")) {
            why = "Xvfb is not installed";
            return false;
        }
        const std::string number = folder_ / "display";
        const bool raise = realTime && std::system("chrt -r 6 true >/dev/null 2>&1") == 0;
        server_ = Process(std::string(raise ? "chrt -r 6 " : "") +
                          "Xvfb -displayfd 1 -screen 0 1024x768x24 -nolisten tcp >" +
                          Quote(number) + " 2>/dev/null");
        const bool up =
            WaitFor([&] { return Output("cat " + Quote(number)).find('\n') != std::string::npos; },
                    kPatienceMs);
        if (!up || !server_.Running()) {
            why = "Xvfb would not start";
            return false;
        }
        std::string n = Output("cat " + Quote(number));
        name_ = ":" + n.substr(0, n.find('\n'));
        return true;
    }
    const std::string& name() const { return name_; }

private:
    Folder folder_;
    std::string name_;
    Process server_;
};

// The servers and the recorders of their monitors run at a real-time priority where they may (as
// root in CI): on a build machine with every core busy their threads, which take the clients'
// sound, would otherwise wait their turn longer than a client's buffer lasts, and a recorder
// starved that long loses what PipeWire had for it. A desktop's server is not that starved.
inline std::string RealTimePrefix() {
    return std::system("chrt -r 6 true >/dev/null 2>&1") == 0 ? "chrt -r 6 " : "";
}

// The sound servers a test can run against: PulseAudio, or PipeWire with its PulseAudio front
// (pipewire-pulse), as Debian 12's desktop runs it. Both speak PulseAudio's protocol.
enum class SoundKind { PulseAudio, PipeWire };

// PipeWire when KELMAR_SOUND_SERVER=pipewire (the sound tests are registered once for each).
inline SoundKind ChosenSoundKind() {
    const char* kind = std::getenv("KELMAR_SOUND_SERVER");
    return kind && std::string(kind) == "pipewire" ? SoundKind::PipeWire : SoundKind::PulseAudio;
}

// A sound server with one null sink "nul", the default, in a runtime folder of its own;
// `sinkOptions` are further arguments of PulseAudio's null sink module.
class SoundServer {
public:
    explicit SoundServer(std::string sinkOptions = "", SoundKind kind = ChosenSoundKind())
        : folder_("pulse"), sinkOptions_(std::move(sinkOptions)), kind_(kind) {}
    bool Start(std::string& why) {
        return kind_ == SoundKind::PipeWire ? StartPipeWire(why) : StartPulseAudio(why);
    }
    const char* Name() const { return kind_ == SoundKind::PipeWire ? "PipeWire" : "PulseAudio"; }
    // The environment for a client of this server.
    std::string Env() const {
        return "env XDG_RUNTIME_DIR=" + Quote(folder_.path().string()) +
               " PULSE_SERVER=unix:" + Quote(folder_ / "pulse/native");
    }
    std::string Socket() const { return "unix:" + folder_ / "pulse/native"; }
    const Folder& folder() const { return folder_; }

private:
    static std::string Priority() { return RealTimePrefix(); }
    std::string RunIn() const {
        return "env XDG_RUNTIME_DIR=" + Quote(folder_.path().string()) +
               " HOME=" + Quote(folder_.path().string()) + " ";
    }
    bool WaitUntilAnswering(std::string& why, int milliseconds) {
        const bool up =
            WaitFor(
                [this] {
                    return std::system((Env() + " pactl info >/dev/null 2>&1").c_str()) == 0 ||
                           !server_.Running();
                },
                milliseconds) &&
            server_.Running();
        if (!up)
            why = std::string(Name()) +
                  " did not start: " + Output("cat " + Quote(folder_ / "server.log"));
        return up;
    }

    bool StartPulseAudio(std::string& why) {
        if (!Have("pulseaudio") || !Have("parec") || !Have("pactl")) {
            why = "pulseaudio or pulseaudio-utils is not installed";
            return false;
        }
        const std::string priority = Priority();
        server_ = Process(priority + RunIn() +
                          "pulseaudio --daemonize=no --exit-idle-time=-1 --system=false -n "
                          "--realtime=true --high-priority=true "
                          "--load=module-native-protocol-unix "
                          "--load='module-null-sink sink_name=nul " +
                          sinkOptions_ + "' >" + Quote(folder_ / "server.log") + " 2>&1");
        if (!WaitUntilAnswering(why, kPatienceMs)) return false;
        // PulseAudio keeps real time for its sink's thread and puts its main thread, which
        // takes the clients' sound and asks them for more, back to an ordinary (if favoured)
        // one: that thread is raised again, so that a starved server is not taken for the
        // program's latency.
        if (!priority.empty()) {
            std::system(
                ("chrt -r -p 6 " + std::to_string(server_.pid()) + " >/dev/null 2>&1").c_str());
        }
        return true;
    }

    // PipeWire, its session manager and its PulseAudio front on a session bus of their own, as
    // one process group; the null sink is made the default, over the sink that stands in for
    // missing hardware. PipeWire's sinks do not rewind, so the sink options are not needed.
    bool StartPipeWire(std::string& why) {
        for (const char* program :
             {"pipewire", "pipewire-pulse", "wireplumber", "dbus-run-session", "pactl", "parec"}) {
            if (!Have(program)) {
                why = std::string(program) + " is not installed";
                return false;
            }
        }
        server_ =
            Process(Priority() + RunIn() +
                        "dbus-run-session -- sh -c 'pipewire & "
                        "while [ ! -S \"$XDG_RUNTIME_DIR/pipewire-0\" ]; do sleep 0.05; done; "
                        "wireplumber & pipewire-pulse & wait' >" +
                        Quote(folder_ / "server.log") + " 2>&1",
                    true);
        if (!WaitUntilAnswering(why, kPatienceMs)) return false;
        const std::string pactl = Env() + " pactl ";
        if (std::system(
                (pactl + "load-module module-null-sink sink_name=nul >/dev/null").c_str()) != 0 ||
            !WaitFor(
                [&] {
                    std::system((pactl + "set-default-sink nul >/dev/null 2>&1").c_str());
                    return Output(pactl + "get-default-sink") == "nul\n";
                },
                60000)) {
            why = "PipeWire's null sink did not come";
            return false;
        }
        return true;
    }

    Folder folder_;
    std::string sinkOptions_;
    SoundKind kind_;
    Process server_;
};

}  // namespace servers
