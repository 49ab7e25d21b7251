// The headless backend's key script (KELMAR_KEYS): a UTF-8 text, one event a line.
//   text STRING     each character typed as a key press and release, Shift where it needs it
//   key COMBO       ctrl, alt, shift joined by "+" to a key name; pressed and released
//   down KEY, up KEY  one key alone (ctrl, alt and shift stay held until their "up")
//   close           the user's close request
//   clipboard TEXT  puts the text on the clipboard
//   wait MS         that much time passes before the next event
// Blank lines and lines starting with "#" are ignored. Text is converted to Windows-1252.
//
// The steps reach the program one at a time, as from a typist who presses the next key when the
// program waits for one (WaitMessage): each key is handled in full, with its echo and tones,
// before the next comes. A step after `wait MS` comes as soon as that much time has passed, even
// while the program is busy, which is how a script presses a key in the middle of speech.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/input.h"

namespace plat {

// One step of the script, delivered as a whole when the program looks for input. A `text` line
// gives one step per character.
struct ScriptStep {
    enum class Kind { Keys, Close, Clipboard, Wait };
    Kind kind = Kind::Keys;
    std::vector<InputEvent> events;  // Keys
    std::string text;                // Clipboard, Windows-1252
    std::uint64_t milliseconds = 0;  // Wait
    int line = 0;
};

// Parses a whole script. Lines that cannot be understood are left out, each with a message
// ("key script line N: ...") in `errors`.
std::vector<ScriptStep> ParseKeyScript(std::string_view utf8, std::vector<std::string>& errors);

// The key a key name stands for ("a", "F5", "PageUp", "?", ...), and whether the name implies
// Shift (punctuation typed with Shift on the US layout). Names are matched without regard to
// case. `ctrl` tells whether Ctrl is held, which turns Break into kKeyCancel.
bool KeyByName(std::string_view name, bool ctrl, Key& key, bool& shift, std::uint8_t& character);

}  // namespace plat
