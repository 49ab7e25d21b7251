// Virtual key numbers of key messages, and the state of the modifier keys.
#pragma once
#include <cstdint>

namespace plat {

enum Key : std::uint32_t {
    kKeyBackspace = 0x08,
    kKeyTab = 0x09,
    kKeyEnter = 0x0D,
    kKeyShift = 0x10,
    kKeyControl = 0x11,
    kKeyAlt = 0x12,
    // Ctrl+Break arrives as a key-down of kKeyCancel with Ctrl held, as from a PC keyboard (the
    // key script's `key ctrl+Break` does the same); kKeyBreak is the Pause/Break key without
    // Ctrl.
    kKeyBreak = 0x13,
    kKeyCancel = 0x03,
    kKeyEscape = 0x1B,
    kKeySpace = 0x20,
    kKeyPageUp = 0x21,
    kKeyPageDown = 0x22,
    kKeyEnd = 0x23,
    kKeyHome = 0x24,
    kKeyLeft = 0x25,
    kKeyUp = 0x26,
    kKeyRight = 0x27,
    kKeyDown = 0x28,
    kKeyInsert = 0x2D,
    kKeyDelete = 0x2E,
    kKey0 = 0x30,   // '0'..'9' are 0x30..0x39
    kKeyA = 0x41,   // 'A'..'Z' are 0x41..0x5A
    kKeyF1 = 0x70,  // F1..F12 are 0x70..0x7B
    kKeyF4 = 0x73,
    kKeyF10 = 0x79,
    kKeyF11 = 0x7A,
    kKeyF12 = 0x7B,
    // Punctuation keys of a US layout; the character comes with the char message.
    kKeyOemSemicolon = 0xBA,
    kKeyOemPlus = 0xBB,
    kKeyOemComma = 0xBC,
    kKeyOemMinus = 0xBD,
    kKeyOemPeriod = 0xBE,
    kKeyOemSlash = 0xBF,
    kKeyOemBackquote = 0xC0,
    kKeyOemOpenBracket = 0xDB,
    kKeyOemBackslash = 0xDC,
    kKeyOemCloseBracket = 0xDD,
    kKeyOemQuote = 0xDE,
    // A character with no key of its own on the layout (the key script's accented letters): the
    // key message carries the Windows-1252 byte in bits 16..23 of lparam, and TranslateMessage
    // gives it as the character.
    kKeyPacket = 0xE7,
};

// True while the key is held, as of the message being handled now.
bool KeyHeld(Key key);

}  // namespace plat
