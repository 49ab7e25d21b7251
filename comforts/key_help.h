// The keys every place shares (the line editor and screen review): Ctrl+Shift with F1 to F8 for
// the speech history, the punctuation levels, the echo mode and key help. With key help on, a
// key says what it does in the place where it is pressed instead of doing it.
#pragma once
#include <cstdint>
#include <string>

#include "speech/extensions.h"

struct KeyHelpState {
    bool on = false;
};
// Owned by this module for the whole process.
KeyHelpState& KeyHelp();

// Runs a shared key (Ctrl+Shift+F1 to F8 arrive as Ctrl+F1 to Ctrl+F8, 94 to 101, with Shift
// held), and, with key help on, says what any other key does, Esc and Ctrl+Shift+F7 turning it
// off. True when the key was taken here and the place must not act on it.
bool TakeSharedOrHelpKey(bool extended, std::uint8_t code, bool shift, KeyDescriber describe);
