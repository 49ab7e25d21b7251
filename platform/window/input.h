// Keyboard input as every backend hands it to the platform layer, and the keyboard rules that
// turn it into the platform's key and character messages (a US key layout; characters beyond it
// arrive as kKeyPacket with the character attached).
#pragma once
#include <cstdint>

#include "platform/os/messages.h"
#include "platform/window/keys.h"

namespace plat {

struct Modifiers {
    bool ctrl = false;
    bool alt = false;
    bool shift = false;
    bool operator==(const Modifiers&) const = default;
};

struct InputEvent {
    enum class Kind { KeyDown, KeyUp, Close };
    Kind kind = Kind::KeyDown;
    Key key = kKeyEscape;
    // The Windows-1252 character a kKeyPacket stands for; 0 for other keys.
    std::uint8_t character = 0;
    Modifiers modifiers;  // held while this key goes down or up
};

// A key going down or up; `character` is kept only for a kKeyPacket.
InputEvent KeyEvent(InputEvent::Kind kind, Key key, std::uint8_t character,
                    const Modifiers& modifiers);

// Windows rules: a key with Alt held and Ctrl not held is a system key, and so is F10 without
// Ctrl.
bool IsSystemKey(Key key, const Modifiers& modifiers);

// The key message an event becomes (not for Close).
Message KeyMessageFor(const InputEvent& event, WindowHandle window);

// The character a key types with the given modifiers; false when it types none (function and
// cursor keys, Ctrl+Alt combinations). `packetCharacter` is the character of a kKeyPacket.
bool CharacterForKey(Key key, const Modifiers& modifiers, std::uint8_t packetCharacter,
                     std::uint8_t& character);

// The key that types an ASCII character on the US layout, and whether it needs Shift. Bytes
// from 128 up have no key of their own: kKeyPacket, with Shift for capital letters. False for
// control characters other than Tab, Enter (13 or 10), Backspace and Esc, and for 127.
bool KeyForCharacter(std::uint8_t character, Key& key, bool& shift);

// The character a key message carries in bits 16..23 of its lparam (the scan code field).
inline std::uint8_t PacketCharacter(LParam lparam) {
    return static_cast<std::uint8_t>((lparam >> 16) & 0xFF);
}

namespace internal {
// Queues the messages of an input event for the window with the keyboard focus (close: the
// focused top-level window). False when no window has the focus; nothing is queued then.
bool DeliverInput(const InputEvent& event);
}  // namespace internal

}  // namespace plat
