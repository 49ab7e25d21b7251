// Starting the platform and ending the process: the backend choice, the end-of-program hooks
// (last registered runs first), and the backend's last word (the headless dumps).
#include "platform/os/process.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

#include "platform/os/screen_readers.h"
#include "platform/sdl/sdl.h"
#include "platform/terminal/backend_terminal.h"
#include "platform/window/backend.h"

namespace plat {
namespace {

constexpr int kMaxExitHooks = 64;

struct ProcessState {
    std::unique_ptr<internal::Backend> backend;
    ExitHook hooks[kMaxExitHooks] = {};
    int hookCount = 0;
    bool ending = false;
    bool finished = false;  // the backend has had its last word
    ScreenSnapshotSource screenSource = nullptr;
    bool noWindow = false;  // RunWithoutWindow was called
};

// Never destroyed: the exit hooks and the atexit safety net use it after main has returned.
ProcessState& State() {
    static ProcessState* state = new ProcessState;
    return *state;
}

bool TakeSnapshot(ScreenSnapshot& snapshot) {
    ScreenSnapshotSource source = State().screenSource;
    return source && source(snapshot);
}

void RunExitHooks(int exitCode) {
    ProcessState& s = State();
    // Each hook is taken off the table before it runs, so a hook that ends the process again
    // goes on with the hooks still left instead of starting over.
    while (s.hookCount > 0) {
        ExitHook hook = s.hooks[--s.hookCount];
        hook(exitCode);
    }
}

// The backend writes what it keeps. The console's plane is asked for again after the hooks,
// and the earlier picture is used when it is gone by then.
void FinishBackend(bool haveEarly, const ScreenSnapshot& early) {
    ProcessState& s = State();
    if (s.finished || !s.backend) return;
    s.finished = true;
    static ScreenSnapshot late;
    const ScreenSnapshot* screen = nullptr;
    if (TakeSnapshot(late)) {
        screen = &late;
    } else if (haveEarly) {
        screen = &early;
    }
    s.backend->ProcessEnding(screen);
    internal::CloseMessageQueue();
}

void EndProcess(int exitCode) {
    ProcessState& s = State();
    bool first = !s.ending;
    s.ending = true;
    static ScreenSnapshot early;
    static bool haveEarly = false;
    if (first) haveEarly = TakeSnapshot(early);
    RunExitHooks(exitCode);
    FinishBackend(haveEarly, early);
    GiveScreenReaderBack();
}

// main returned without ending the process through ExitProcess: run the same ending.
void EndAtExit() {
    if (State().ending) return;
    EndProcess(0);
    std::cout.flush();
}

std::unique_ptr<internal::Backend> TerminalOrHeadless() {
    std::string why;
    if (std::unique_ptr<internal::Backend> terminal = term::MakeBackend(why)) return terminal;
    std::fprintf(stderr, "no terminal to draw on (%s); running headless\n", why.c_str());
    return internal::MakeHeadlessBackend();
}

// KELMAR_BACKEND: "headless" (the tests), "sdl" (a window), "terminal", or unset: a window when a
// display can be opened, else the terminal when standard input is one, else headless, said on
// standard error so that a silent exit is never a mystery.
std::unique_ptr<internal::Backend> ChooseBackend() {
    const char* name = std::getenv("KELMAR_BACKEND");
    const bool unset = !name || !*name;
    if (!unset && std::strcmp(name, "headless") == 0) return internal::MakeHeadlessBackend();
    if (unset && State().noWindow) return internal::MakeHeadlessBackend();
    if (!unset && std::strcmp(name, "terminal") == 0) return TerminalOrHeadless();
    if (!unset && std::strcmp(name, "sdl") != 0) {
        std::fprintf(stderr, "KELMAR_BACKEND=%s is not available; using headless\n", name);
        return internal::MakeHeadlessBackend();
    }
    std::string why;
    if (std::unique_ptr<internal::Backend> window = sdl::MakeBackend(why)) return window;
    if (term::HaveTerminal()) return TerminalOrHeadless();
    std::fprintf(stderr, "no display for a window (%s); running headless\n", why.c_str());
    return internal::MakeHeadlessBackend();
}

}  // namespace

void RunWithoutWindow() {
    State().noWindow = true;
}

void StartPlatform() {
    ProcessState& s = State();
    if (s.backend) return;
    s.backend = ChooseBackend();
    std::atexit(EndAtExit);
}

void AddExitHook(ExitHook hook) {
    ProcessState& s = State();
    if (!hook) return;
    if (s.hookCount >= kMaxExitHooks) {
        std::fprintf(stderr, "platform: no room for another end-of-program hook\n");
        return;
    }
    s.hooks[s.hookCount++] = hook;
}

void ExitProcess(int exitCode) {
    StartPlatform();
    EndProcess(exitCode);
    std::cout.flush();
    std::cerr.flush();
    std::fflush(nullptr);
    // Static destructors are skipped on purpose: other threads (sound, voices) may still run
    // and use what they would destroy.
    std::_Exit(exitCode);
}

void SetScreenSnapshotSource(ScreenSnapshotSource source) {
    State().screenSource = source;
}

namespace internal {

Backend& CurrentBackend() {
    ProcessState& s = State();
    if (!s.backend) StartPlatform();
    return *s.backend;
}

}  // namespace internal
}  // namespace plat
