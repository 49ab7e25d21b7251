// Ending the process. Units register their end-of-program hooks in the order of their unit
// starts; ExitProcess runs them in reverse order, lets the backend write its dumps, then exits.
#pragma once

namespace plat {

using ExitHook = void (*)(int exitCode);

void AddExitHook(ExitHook hook);
[[noreturn]] void ExitProcess(int exitCode);

}  // namespace plat

namespace plat {
// Chooses and starts the backend ($KELMAR_BACKEND: "headless" or "sdl"; unset: a window when
// there is a display). Called once, first thing, by the program's main.
void StartPlatform();

// For a program that shows nothing (kelmar-speak): when $KELMAR_BACKEND is unset, the headless
// display is chosen, while sound still goes to the sound card. Call before StartPlatform.
void RunWithoutWindow();
}  // namespace plat

namespace plat {
// What the headless backend writes to KELMAR_SCREEN_DUMP when the process ends: the console
// hands over its character plane and cursor (1-based) through this source.
struct ScreenSnapshot {
    unsigned char chars[25][80];
    int cursorColumn = 1;
    int cursorRow = 1;
};
using ScreenSnapshotSource = bool (*)(ScreenSnapshot& out);
void SetScreenSnapshotSource(ScreenSnapshotSource source);
}  // namespace plat
