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

namespace plat::braille {

struct LinkSettings {
    std::string host;  // BrlAPI's host form (":0", "localhost:1"); empty: its default
    std::string auth;  // a key file or "none"; empty: its default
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
// Shows `cells` (Windows-1252 bytes, one a cell, none below 32) with dots 7 and 8 raised under
// `cursorCell` (from 0; -1: no cursor). False when the link is lost.
bool WriteCells(const std::string& cells, int cursorCell);
// The next key of the display, if one is waiting; never waits. False when there is none; the
// link is then down if it was lost (see CurrentLinkState).
bool ReadDisplayKey(DisplayKey& key);
// Leaves the display to the server's own screen and closes the link.
void Disconnect();

// Turns one BrlAPI key code into a display key; false for codes that mean nothing here.
bool DecodeKeyCode(std::uint64_t code, DisplayKey& key);

}  // namespace plat::braille
