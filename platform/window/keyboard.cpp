// The keyboard rules of the platform: which key presses are system keys and which characters
// the keys of a US layout type, with the control codes of the Ctrl combinations.
#include <cstring>

#include "platform/window/input.h"

namespace plat {
namespace {

// The punctuation keys: the character without and with Shift.
struct PunctuationKey {
    Key key;
    char plain;
    char shifted;
};

// PlainCharacter searches this table from key to character and KeyForCharacter from character to
// key; no character appears twice, so the reverse search finds one key.
constexpr PunctuationKey kPunctuation[] = {
    {kKeyOemBackquote, '`', '~'},   {kKeyOemMinus, '-', '_'},        {kKeyOemPlus, '=', '+'},
    {kKeyOemOpenBracket, '[', '{'}, {kKeyOemCloseBracket, ']', '}'}, {kKeyOemBackslash, '\\', '|'},
    {kKeyOemSemicolon, ';', ':'},   {kKeyOemQuote, '\'', '"'},       {kKeyOemComma, ',', '<'},
    {kKeyOemPeriod, '.', '>'},      {kKeyOemSlash, '/', '?'},
};

// The digit row with Shift, from 0 to 9.
constexpr char kShiftedDigits[] = ")!@#$%^&*(";

// Relies on kKeyA..kKeyA+25 being the contiguous range 0x41..0x5A, so a letter key's number is the
// ASCII code of its capital.
bool IsLetterKey(Key key) {
    return key >= kKeyA && key <= kKeyA + 25;
}
bool IsDigitKey(Key key) {
    return key >= kKey0 && key <= kKey0 + 9;
}

// Capital letters of Windows-1252 beyond ASCII: they are typed with Shift.
bool IsCapitalBeyondAscii(std::uint8_t c) {
    // These bytes arrive as kKeyPacket but are typed with Shift; one byte inside the 0xC0..0xDE
    // range is left out.
    if (c == 0x8A || c == 0x8C || c == 0x8E || c == 0x9F) return true;
    return c >= 0xC0 && c <= 0xDE && c != 0xD7;
}

// Ctrl combinations: a letter gives its place in the alphabet, so Ctrl+A is 1 and Ctrl+Z is 26,
// and a few other keys give the remaining control codes. Ctrl with Tab, a digit or other
// punctuation types nothing.
bool ControlCharacter(Key key, bool shift, std::uint8_t& character) {
    if (IsLetterKey(key)) {
        character = static_cast<std::uint8_t>(key - kKeyA + 1);
        return true;
    }
    switch (key) {
        case kKeyEnter:
            character = 10;
            return true;
        case kKeyBackspace:
            character = 127;
            return true;
        case kKeyEscape:
            character = 27;
            return true;
        case kKeySpace:
            character = 32;
            return true;
        case kKeyOemOpenBracket:
            character = 27;
            return true;
        case kKeyOemBackslash:
            character = 28;
            return true;
        case kKeyOemCloseBracket:
            character = 29;
            return true;
        default:
            break;
    }
    // Shift+6 is the '^' key and Shift+minus the '_' key, whose control codes are 30 and 31.
    if (shift && key == kKey0 + 6) {
        character = 30;
        return true;
    }
    if (shift && key == kKeyOemMinus) {
        character = 31;
        return true;
    }
    return false;
}

// Characters without Ctrl. For example, kKeyA+2 gives 'c', or 'C' with Shift because the key
// number equals the capital's code, and kKey0+5 gives '5', or kShiftedDigits[5], '%', with Shift.
bool PlainCharacter(Key key, bool shift, std::uint8_t& character) {
    switch (key) {
        case kKeyEnter:
            character = 13;
            return true;
        case kKeyEscape:
            character = 27;
            return true;
        case kKeyBackspace:
            character = 8;
            return true;
        case kKeyTab:
            character = 9;
            return true;
        case kKeySpace:
            character = 32;
            return true;
        default:
            break;
    }
    if (IsLetterKey(key)) {
        character = static_cast<std::uint8_t>(shift ? key : key - kKeyA + 'a');
        return true;
    }
    if (IsDigitKey(key)) {
        unsigned digit = key - kKey0;
        character = static_cast<std::uint8_t>(shift ? kShiftedDigits[digit] : '0' + digit);
        return true;
    }
    for (const PunctuationKey& p : kPunctuation) {
        if (p.key == key) {
            character = static_cast<std::uint8_t>(shift ? p.shifted : p.plain);
            return true;
        }
    }
    return false;
}

}  // namespace

// Ctrl cancels the system state: Alt+X is a system key but Ctrl+Alt+X is not, and F10 is one alone
// or with Alt or Shift.
bool IsSystemKey(Key key, const Modifiers& modifiers) {
    if (modifiers.ctrl) return false;
    return modifiers.alt || key == kKeyF10;
}

InputEvent KeyEvent(InputEvent::Kind kind, Key key, std::uint8_t character,
                    const Modifiers& modifiers) {
    InputEvent e;
    e.kind = kind;
    e.key = key;
    // Other keys carry 0, and that 0 ends up in the message's scan code field.
    e.character = key == kKeyPacket ? character : 0;
    e.modifiers = modifiers;
    return e;
}

Message KeyMessageFor(const InputEvent& event, WindowHandle window) {
    bool system = IsSystemKey(event.key, event.modifiers);
    bool up = event.kind == InputEvent::Kind::KeyUp;
    Message m;
    m.window = window;
    if (up) {
        m.id = system ? kMsgSysKeyUp : kMsgKeyUp;
    } else {
        m.id = system ? kMsgSysKeyDown : kMsgKeyDown;
    }
    m.wparam = event.key;
    // Repeat count 1, the character in the scan code field, bit 29 while Alt is held, bits 30
    // and 31 on release, as in the platform's key messages.
    LParam l = 1;
    // For example, a release of a kKeyPacket for byte 200 with Alt held gives 1 | 200 << 16 | 1 <<
    // 29 | 1 << 30 | 1 << 31.
    l |= static_cast<LParam>(event.character) << 16;
    if (event.modifiers.alt) l |= LParam{1} << 29;
    if (up) l |= (LParam{1} << 30) | (LParam{1} << 31);
    m.lparam = l;
    return m;
}

bool CharacterForKey(Key key, const Modifiers& modifiers, std::uint8_t packetCharacter,
                     std::uint8_t& character) {
    // Ctrl with Alt types nothing, even for a kKeyPacket, and this is checked before anything
    // else.
    if (modifiers.ctrl && modifiers.alt) return false;
    if (key == kKeyPacket) {
        character = packetCharacter;
        return packetCharacter != 0;
    }
    if (modifiers.ctrl) return ControlCharacter(key, modifiers.shift, character);
    return PlainCharacter(key, modifiers.shift, character);
}

bool KeyForCharacter(std::uint8_t character, Key& key, bool& shift) {
    shift = false;
    // Every byte from 128 up goes through kKeyPacket; only the capitals that IsCapitalBeyondAscii
    // picks add Shift.
    if (character >= 128) {
        key = kKeyPacket;
        shift = IsCapitalBeyondAscii(character);
        return true;
    }
    switch (character) {
        case 8:
            key = kKeyBackspace;
            return true;
        case 9:
            key = kKeyTab;
            return true;
        // Line feed and carriage return both map to Enter, and PlainCharacter gives 13 back for
        // either.
        case 10:
        case 13:
            key = kKeyEnter;
            return true;
        case 27:
            key = kKeyEscape;
            return true;
        case ' ':
            key = kKeySpace;
            return true;
        default:
            break;
    }
    if (character >= 'a' && character <= 'z') {
        key = static_cast<Key>(kKeyA + (character - 'a'));
        return true;
    }
    if (character >= 'A' && character <= 'Z') {
        // A capital letter uses the key whose number is the character itself, with Shift; a digit
        // below likewise uses its own code, without Shift.
        key = static_cast<Key>(character);
        shift = true;
        return true;
    }
    if (character >= '0' && character <= '9') {
        key = static_cast<Key>(character);
        return true;
    }
    // strchr also finds the terminating zero. Without the second test, character 0 would match and
    // become kKey0+10; with it, 0 falls through and returns false.
    if (const char* at = std::strchr(kShiftedDigits, character); at && character != 0) {
        key = static_cast<Key>(kKey0 + (at - kShiftedDigits));
        shift = true;
        return true;
    }
    for (const PunctuationKey& p : kPunctuation) {
        if (p.plain == static_cast<char>(character) || p.shifted == static_cast<char>(character)) {
            key = p.key;
            // A punctuation character needs Shift exactly when it is the table's shifted one, so
            // ':' gives kKeyOemSemicolon with Shift.
            shift = p.shifted == static_cast<char>(character);
            return true;
        }
    }
    return false;
}

}  // namespace plat
