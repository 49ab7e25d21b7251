// How soon the window shows what happens, on an X display (Xvfb, 1024 x 768, at a real-time
// priority where it may, as a desktop's X server is not starved) started here: a key
// event sent to kelmar-demo's window to its code drawn on the screen, and a full repaint of the
// 80 x 25 cells through to the X server. 100 trials each, p50 and p99; goals 5 ms and 2 ms.
// Timing starts once the window has settled: the events of its creation (mapping, exposure,
// focus, the keyboard map) cost a few milliseconds once, before a user could press anything.
// A repaint's own processor time is printed too: on a loaded machine the wall time also holds
// the waits for the X server and for a core.
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "bench/latency_figures.h"
#include "crt/crt.h"
#include "platform/os/process.h"
#include "platform/window/window.h"
#include "programs/units.h"
#include "tests/platform/servers.h"
// Last: Xlib's macros would break the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kTrials = 100;
constexpr int kCellWidth = 12, kCellHeight = 29;  // the default cells of a 1024 x 768 screen

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

void Report(const char* what, std::vector<double> figures, double goal) {
    if (figures.empty()) {
        std::printf("  %-44s no trial\n", what);
        return;
    }
    std::sort(figures.begin(), figures.end());
    std::printf("  %-44s p50 %6.2f ms  p99 %6.2f ms  worst %6.2f ms", what,
                bench::Percentile(figures, 50), bench::Percentile(figures, 99), figures.back());
    if (goal > 0) std::printf("  (goal %.0f ms, %zu trials)", goal, figures.size());
    std::printf("\n");
}

// The upper half of the cell: the caret, an underline below the baseline, stands in the cell
// before anything is written there.
bool CellDrawn(Display* x, int column, int row) {
    XImage* image = XGetImage(x, DefaultRootWindow(x), column * kCellWidth, row * kCellHeight,
                              kCellWidth, kCellHeight / 2, AllPlanes, ZPixmap);
    if (!image) return false;
    bool bright = false;
    for (int y = 0; y < kCellHeight / 2 && !bright; ++y) {
        for (int i = 0; i < kCellWidth && !bright; ++i)
            bright = (XGetPixel(image, i, y) & 0xFF) > 128;
    }
    XDestroyImage(image);
    return bright;
}

Window ShownWindow(Display* x) {
    Window root = 0, parent = 0, *children = nullptr;
    unsigned count = 0;
    Window found = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        for (unsigned i = 0; i < count; ++i) {
            XWindowAttributes a;
            if (XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable)
                found = children[i];
        }
        XFree(children);
    }
    return found;
}

void SendKey(Display* x, Window w, KeySym key) {
    XKeyEvent e{};
    e.display = x;
    e.window = w;
    e.root = DefaultRootWindow(x);
    e.same_screen = True;
    e.keycode = XKeysymToKeycode(x, key);
    e.time = CurrentTime;
    e.type = KeyPress;
    XSendEvent(x, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&e));
    e.type = KeyRelease;
    XSendEvent(x, w, True, KeyReleaseMask, reinterpret_cast<XEvent*>(&e));
    XFlush(x);
}

// kelmar-demo writes "120 " for each x: the i-th key's code starts at column 4i of the first rows.
std::vector<double> KeyToCell(const servers::Display& display, const std::string& bin) {
    std::vector<double> out;
    servers::Process demo("env DISPLAY=" + display.name() +
                          " KELMAR_BACKEND=sdl SDL_AUDIODRIVER=dummy KELMAR_WINDIR=/nonexistent " +
                          servers::Quote(bin + "/kelmar-demo") + " 2>/dev/null");
    Display* x = XOpenDisplay(display.name().c_str());
    if (!x) return out;
    Window w = 0;
    servers::WaitFor([&] { return (w = ShownWindow(x)) != 0; }, 10000);
    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    for (int i = 0; i < kTrials && w != 0; ++i) {
        const int column = (4 * i) % 80, row = (4 * i) / 80;
        const auto sent = Clock::now();
        SendKey(x, w, XK_x);
        bool drawn = false;
        while (!(drawn = CellDrawn(x, column, row)) &&
               Clock::now() - sent < std::chrono::seconds(1)) {
        }
        if (drawn) out.push_back(Ms(Clock::now() - sent));
    }
    SendKey(x, w, XK_Escape);
    XCloseDisplay(x);
    servers::WaitFor([&demo] { return !demo.Running(); }, 3000);
    return out;
}

struct Repaints {
    std::vector<double> wall, cpu;
};

// The console on the display, every cell written, then the whole window invalidated, painted
// and put on the screen. Written to `out` as pairs of wall and processor milliseconds.
void TimeRepaints(const servers::Display& display, FILE* out) {
    ::setenv("DISPLAY", display.name().c_str(), 1);
    ::setenv("KELMAR_BACKEND", "sdl", 1);
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ::setenv("KELMAR_WINDIR", "/nonexistent", 1);
    StartUnits();
    ClearScreen();
    std::string line(80, ' ');
    for (int row = 0; row < 25; ++row) {
        for (int c = 0; c < 80; ++c) line[c] = static_cast<char>('A' + (row + c) % 26);
        MoveCursor(1, row + 1);
        WriteToScreen(reinterpret_cast<const std::uint8_t*>(line.data()), 80);
    }
    const auto settle = Clock::now() + std::chrono::milliseconds(500);
    while (Clock::now() < settle) DelayMs(10);
    for (int i = 0; i < kTrials; ++i) {
        const double cpu = CpuMs();
        const auto start = Clock::now();
        plat::InvalidateRect(ConsoleWindowHandle(), nullptr, false);
        plat::UpdateWindow(ConsoleWindowHandle());
        KeyAvailable();  // puts the canvas on the screen
        std::fprintf(out, "%f %f\n", Ms(Clock::now() - start), CpuMs() - cpu);
    }
}

// In a process of its own, a program like any other, which ends before the display does.
Repaints FullRepaints(const servers::Display& display) {
    Repaints r;
    int ends[2];
    if (::pipe(ends) != 0) return r;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(ends[0]);
        FILE* out = ::fdopen(ends[1], "w");
        TimeRepaints(display, out);
        std::fclose(out);
        plat::ExitProcess(0);
    }
    ::close(ends[1]);
    FILE* in = ::fdopen(ends[0], "r");
    double wall = 0, cpu = 0;
    while (in && std::fscanf(in, "%lf %lf", &wall, &cpu) == 2) {
        r.wall.push_back(wall);
        r.cpu.push_back(cpu);
    }
    if (in) std::fclose(in);
    if (child > 0) ::waitpid(child, nullptr, 0);
    return r;
}

int Run(const std::string& bin) {
    servers::Display display;
    std::string why;
    if (!display.Start(why, true)) {
        std::printf("window_latency: no display (%s)\n", why.c_str());
        return 1;
    }
    const std::string loadBefore = bench::MachineLoad();
    const std::vector<double> keys = KeyToCell(display, bin);
    const Repaints repaints = FullRepaints(display);
    std::printf(
        "window: Xvfb 1024 x 768, SDL2 window of 80 x 25 cells of 12 x 29 pixels; load %s "
        "to %s\n",
        loadBefore.c_str(), bench::MachineLoad().c_str());
    Report("key event to its code drawn on screen", keys, 5);
    Report("full repaint of 80 x 25 cells", repaints.wall, 2);
    Report("  of which the program's processor time", repaints.cpu, 0);
    return 0;
}

}  // namespace

int main(int, char** argv) {
    std::string bin = argv[0];
    bin = bin.substr(0, bin.find_last_of('/') + 1);
    return Run(bin.empty() ? "." : bin);
}
