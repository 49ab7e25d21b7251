// The link to a refreshable Braille display through a BrlAPI server (BRLTTY): connecting, the
// display's width, writing one row of cells, and reading the display's keys. With no server the
// link is a null display: nothing is shown, no key comes.
//
// Connecting runs on a thread of its own, since a server named on another machine may keep a
// connection attempt waiting on the network; everything else runs on the program's thread and
// never waits for the server (a write is not acknowledged, a key is only taken when one is
// there).
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat::braille {

struct LinkSettings {
    std::string host;  // BrlAPI's host form (":0", "localhost:1"); empty: its default
    std::string auth;  // a key file or "none"; empty: its default
    // Where the program is in the server's tree of ttys, after what the library puts first
    // (WINDOWPATH or XDG_VTNR): the display is taken only while that tty has the focus. Empty,
    // with nothing put first: the root, every tty (see TtyPathHere).
    std::vector<int> ttyPath;
};

// How the cursor's cell is marked: the dots raised under it, and whether it blinks. A blinking
// cursor shows the cell with those dots raised, then with them lowered, so it is told from any
// character, even one that has them.
struct CursorShape {
    std::uint8_t dots = 0xC0;  // dots 1..8 as bits 0..7: dots 7 and 8
    bool blinking = true;
};

enum class LinkState {
    Down,        // no connection, none being made
    Connecting,  // an attempt runs on its thread
    Up,          // connected; the display may still be absent (width 0)
};

// A key of the display, as BRLTTY's commands give it.
struct DisplayKey {
    enum class Kind { Route, PanLeft, PanRight, LineUp, LineDown, Dots, Character, Other };
    Kind kind = Kind::Other;
    // Route: the cell, from 0. Dots: the dots 1..8 as bits 0..7, and 256 with the space bar.
    // Character: a Windows-1252 byte.
    int value = 0;
    // Character: the dots the server's computer Braille table gives it (bits as for Dots), -1
    // when the table has none.
    int dots = -1;
    // Character: typed with Shift or as a capital; `value` may still be the small letter.
    bool capital = false;
};

// Starts an attempt in the background unless one runs or the link is up.
void StartConnecting(const LinkSettings& settings);
// Takes the result of a finished attempt; the state after it. `why` tells why an attempt
// failed (empty otherwise).
LinkState PollLink(std::string& why);
LinkState CurrentLinkState();
// Cells of the display, 0 when the server has no display now (unplugged, not yet there).
int DisplayWidth();
// Asks the server again for the display's width (a round trip); false when the link is lost.
bool RefreshDisplayWidth();
// Shows `cells` (Windows-1252 bytes, one a cell, none below 32) with `cursorDots` raised under
// `cursorCell` (from 0; -1: no cursor), or lowered when `lowered` (a blinking cursor's other
// phase). False when the link is lost.
bool WriteCells(const std::string& cells, int cursorCell, std::uint8_t cursorDots = 0xC0,
                bool lowered = false);
// The next key of the display, if one is waiting; never waits. False when there is none; the
// link is then down if it was lost (see CurrentLinkState).
bool ReadDisplayKey(DisplayKey& key);
// Leaves the display to the server's own screen and closes the link.
void Disconnect();

// Turns one BrlAPI key code into a display key; false for codes that mean nothing here.
bool DecodeKeyCode(std::uint64_t code, DisplayKey& key);

// The keys the program takes from the server, as BrlAPI's key ranges (first, last): routing,
// panning, the line keys, typed dots and the characters and editing keys of a display's own
// keyboard. Every other key stays the server's (its menus, help and commands).
struct KeyRange {
    std::uint64_t first, last;
};
std::vector<KeyRange> AcceptedKeyRanges();
// Whether a key code falls in one of the ranges, as the server reads a range: the code's lower
// 32 bits between those of `first` and `last`, its flags at least those of `first` and at most
// those of `last`.
bool InKeyRanges(const std::vector<KeyRange>& ranges, std::uint64_t code);

}  // namespace plat::braille
