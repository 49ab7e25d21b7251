// Living beside the user's own screen reader: one voice at a time. A screen reader that reads
// the terminal we run in would say every question, echo and moved-over character a second time,
// over our own voice. Fenrir (on the console or in its terminal emulation) is asked through its
// remote-control socket to leave its automatic reading (new text, typed characters and words,
// deletions, the cursor's moves) to us while the program runs; its own commands keep speaking.
// What was asked is put back at every way out: the program's end, Enter after a failure, an
// ending signal, a crash.
#pragma once
#include <string>

namespace plat {

// The screen readers found around the program, for the user's information and the tests.
struct ScreenReadersFound {
    bool fenrir = false;       // a Fenrir whose remote control we reach reads our terminal
    bool speakup = false;      // the kernel's speakup is loaded (it reads the Linux console)
    bool orca = false;         // Orca runs in the user's session
    std::string fenrirSocket;  // the socket we spoke to
};

// Looks for the screen readers and, with takeTurns, asks Fenrir to leave its automatic reading
// to us until the process ends. Called at every start of speech; only the first call acts.
const ScreenReadersFound& TakeTurnsWithScreenReaders(bool takeTurns);

// Gives Fenrir its automatic reading back. The process's end calls it once the terminal is
// given back (so that Fenrir does not read the screen being put back as new text), and so does
// a fatal signal's handler: only system calls, nothing allocated. Safe to call twice.
void GiveScreenReaderBack();

}  // namespace plat
