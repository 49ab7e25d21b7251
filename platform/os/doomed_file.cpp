#include "platform/os/doomed_file.h"

#include <limits.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

namespace plat {
namespace {

constexpr int kEndingSignals[] = {SIGINT,  SIGTERM, SIGHUP, SIGQUIT, SIGABRT,
                                  SIGSEGV, SIGBUS,  SIGFPE, SIGILL,  SIGXCPU};

// Plain memory a signal handler may read: the path is written before `named` is set.
struct DoomedFile {
    char path[PATH_MAX + 1] = {};
    std::atomic<bool> named{false};
    bool handlersChecked = false;
};

DoomedFile& Doomed() {
    static DoomedFile* state = new DoomedFile;
    return *state;
}

void OnSignal(int signal) {
    RemoveDoomedFile();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// Only where nobody handles the signal yet: a backend's own handler asks DoomedFileNamed, and
// an ignored signal stays ignored.
void InstallWhereDefault() {
    for (int signal : kEndingSignals) {
        struct sigaction current {};
        if (sigaction(signal, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

}  // namespace

bool DoomOnSignal(const std::string& path) {
    DoomedFile& d = Doomed();
    d.named = false;
    if (path.empty() || path.size() > PATH_MAX) return false;
    std::memcpy(d.path, path.c_str(), path.size() + 1);
    if (!d.handlersChecked) InstallWhereDefault();
    d.handlersChecked = true;
    d.named = true;
    return true;
}

void SpareOnSignal() {
    Doomed().named = false;
}

bool DoomedFileNamed() {
    return Doomed().named;
}

void RemoveDoomedFile() {
    DoomedFile& d = Doomed();
    if (d.named.exchange(false)) ::unlink(d.path);
}

}  // namespace plat
