// Where the program is, as a BrlAPI server's tree of ttys names it: a Linux virtual console, an
// X display's console and a window on it. The server lends the display to the client of the tty
// that has the focus, so a program that names its own place leaves every other console and
// window to the server and to other programs.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::braille {

// What the process knows of its place.
struct TtyPlace {
    std::uint64_t ownWindow = 0;  // the program's own X window (its SDL window), 0: none
    std::string windowId;         // $WINDOWID: the terminal window the program runs in
    bool libraryPrefix = false;   // $WINDOWPATH or $XDG_VTNR set: BrlAPI puts them first itself
    int controllingVt = 0;        // the virtual console that is the controlling tty, 0: none
};

// This process's place: its environment and its controlling tty, with the program's own window.
TtyPlace TtyPlaceHere(std::uint64_t ownWindow);
// The path to hand to BrlAPI after what it puts first: the program's own window, else the
// terminal's window, else (when BrlAPI puts nothing first) the virtual console. Empty: the
// root, as a program that knows nothing of its place must take.
std::vector<int> TtyPathOf(const TtyPlace& place);
// The virtual console a tty device number (/proc's tty_nr) is, 0 for any other device.
int VirtualConsoleOf(unsigned long deviceNumber);

}  // namespace plat::braille
