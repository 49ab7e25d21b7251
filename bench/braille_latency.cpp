// Time from a key to the Braille display's cells updated at the server: a real BRLTTY (virtual
// driver) that this program starts, with a thread of this program as the display. The line
// editor runs headless in real time with its echo on; a second thread plays the user, posting a
// typed character to the console window and waiting for the display's cells that show it, 100
// times; the question's prompt is on the line, and the program takes only its own keys. The
// blinking cursor's own writes do not count: only the cells with the new character do.
// Goal: p99 under 5 ms.
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "bench/latency_figures.h"
#include "crt/crt.h"
#include "platform/os/messages.h"
#include "programs/units.h"
#include "speech/line_editor.h"
#include "speech/startup.h"
#include "tests/braille/brltty_fixture.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kKeys = 100;
constexpr int kCells = 40;

constexpr char kPrompt[] = "Nome: ";

// The field after `keys` keys: the prompt and the letters typed, as the display shows them
// (windows a display's width apart; the cursor just after the last letter).
std::string FieldShown(int keys) {
    std::string line = kPrompt;
    for (int k = 0; k < keys; ++k) line += static_cast<char>('a' + k % 26);
    const std::size_t start = line.size() / kCells * kCells;
    return line.substr(start);
}

// Milliseconds from the key to the cells that show it at the server; negative when none came.
double TimeOneKey(brltty::VirtualDisplay& display, int k) {
    const std::string expected = FieldShown(k + 1);
    const auto start = Clock::now();
    plat::PostMessage(ConsoleWindowHandle(), plat::kMsgChar,
                      static_cast<std::uint8_t>('a' + k % 26), 0);
    const bool came = display.WaitFor(
        [&](const brltty::Shown& s) {
            // The text line comes before the cells' line: both must have come.
            return s.at > start && s.visual.rfind(expected, 0) == 0 &&
                   s.visual.find_first_not_of(' ', expected.size()) == std::string::npos;
        },
        2000);
    if (!came) return -1;
    return std::chrono::duration<double, std::milli>(display.Now().at - start).count();
}

void PlayUser(brltty::VirtualDisplay& display, std::vector<double>& ms, int& missed) {
    // The prompt and the blank field are on the display once the program has connected.
    display.WaitFor([](const brltty::Shown& s) { return s.visual.rfind(kPrompt, 0) == 0; }, 15000);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    for (int k = 0; k < kKeys; ++k) {
        const double figure = TimeOneKey(display, k);
        if (figure < 0) {
            ++missed;
        } else {
            ms.push_back(figure);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    plat::PostMessage(ConsoleWindowHandle(), plat::kMsgChar, 13, 0);
}

}  // namespace

int main() {
    brltty::Server server;
    std::string why;
    brltty::VirtualDisplay display;
    if (!server.Start(why) || !display.Open(server.Socket(), kCells)) {
        std::printf("braille_latency: no BRLTTY (%s)\n", why.empty() ? "no display" : why.c_str());
        return 1;
    }
    display.WaitFor([](const brltty::Shown& s) { return !s.visual.empty(); }, 10000);
    ::setenv("KELMAR_BACKEND", "headless", 1);
    ::setenv("KELMAR_REALTIME", "1", 1);
    ::setenv("BRLAPI_HOST", server.Host().c_str(), 1);
    ::setenv("BRLAPI_AUTH", "none", 1);
    // The headless backend ends a program that waits for a key no script will give; one long
    // pause keeps it waiting, as a user would, for the keys the other thread posts.
    const std::string keys = server.folder() / "keys";
    std::FILE* script = std::fopen(keys.c_str(), "w");
    if (script) {
        std::fputs("wait 600000\nkey Enter\n", script);
        std::fclose(script);
    }
    ::setenv("KELMAR_KEYS", keys.c_str(), 1);
    StartUnits();
    ClearScreen();
    StartSpeech(0, "");
    WriteToScreen(reinterpret_cast<const std::uint8_t*>(kPrompt), sizeof kPrompt - 1);
    std::vector<double> ms;
    int missed = 0;
    std::thread user(PlayUser, std::ref(display), std::ref(ms), std::ref(missed));
    std::string text;
    EditSpokenLine(text, static_cast<int>(sizeof kPrompt), 1, 255);
    user.join();
    // CloseConsole ends the process without running the destructors here: BRLTTY goes first.
    display.Close();
    server.Stop();
    std::sort(ms.begin(), ms.end());
    std::printf(
        "braille display: a typed key to the display's cells at the server (BRLTTY %s, "
        "%d cells, echo on, the prompt on the line, only its own keys), load %s\n",
        "virtual driver", kCells, bench::MachineLoad().c_str());
    if (ms.empty()) {
        std::printf("  no cells came\n");
        return 1;
    }
    std::printf(
        "  p50 %.2f ms  p99 %.2f ms  worst %.2f ms  (%zu keys, %d without cells)  goal: "
        "p99 <= 5 ms\n",
        bench::Percentile(ms, 50), bench::Percentile(ms, 99), ms.back(), ms.size(), missed);
    CloseConsole();
}
