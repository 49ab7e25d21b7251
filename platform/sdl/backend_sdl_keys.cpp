// SDL key and text events as the key messages of a Windows keyboard (see sdl_internal.h).
#include <string>

#include "platform/os/cp1252.h"
#include "platform/sdl/sdl_internal.h"

namespace plat::sdl {
namespace {

struct KeyPair {
    SDL_Keycode sdl;
    Key key;
};

constexpr KeyPair kKeys[] = {
    {SDLK_RETURN, kKeyEnter},
    {SDLK_KP_ENTER, kKeyEnter},
    {SDLK_ESCAPE, kKeyEscape},
    {SDLK_BACKSPACE, kKeyBackspace},
    {SDLK_TAB, kKeyTab},
    {SDLK_SPACE, kKeySpace},
    {SDLK_INSERT, kKeyInsert},
    {SDLK_DELETE, kKeyDelete},
    {SDLK_HOME, kKeyHome},
    {SDLK_END, kKeyEnd},
    {SDLK_PAGEUP, kKeyPageUp},
    {SDLK_PAGEDOWN, kKeyPageDown},
    {SDLK_UP, kKeyUp},
    {SDLK_DOWN, kKeyDown},
    {SDLK_LEFT, kKeyLeft},
    {SDLK_RIGHT, kKeyRight},
    {SDLK_LSHIFT, kKeyShift},
    {SDLK_RSHIFT, kKeyShift},
    {SDLK_LCTRL, kKeyControl},
    {SDLK_RCTRL, kKeyControl},
    {SDLK_LALT, kKeyAlt},
    {SDLK_RALT, kKeyAlt},
    {SDLK_BACKQUOTE, kKeyOemBackquote},
    {SDLK_MINUS, kKeyOemMinus},
    {SDLK_EQUALS, kKeyOemPlus},
    {SDLK_LEFTBRACKET, kKeyOemOpenBracket},
    {SDLK_RIGHTBRACKET, kKeyOemCloseBracket},
    {SDLK_BACKSLASH, kKeyOemBackslash},
    {SDLK_SEMICOLON, kKeyOemSemicolon},
    {SDLK_QUOTE, kKeyOemQuote},
    {SDLK_COMMA, kKeyOemComma},
    {SDLK_PERIOD, kKeyOemPeriod},
    {SDLK_SLASH, kKeyOemSlash},
};

// The keypad's keys without Num Lock, as the editing keys they are marked with.
constexpr KeyPair kKeypadEditing[] = {
    {SDLK_KP_0, kKeyInsert}, {SDLK_KP_PERIOD, kKeyDelete}, {SDLK_KP_1, kKeyEnd},
    {SDLK_KP_2, kKeyDown},   {SDLK_KP_3, kKeyPageDown},    {SDLK_KP_4, kKeyLeft},
    {SDLK_KP_6, kKeyRight},  {SDLK_KP_7, kKeyHome},        {SDLK_KP_8, kKeyUp},
    {SDLK_KP_9, kKeyPageUp},
};

// Keys that type a character: letters, digits, punctuation and Space.
bool TypesCharacter(Key key) {
    if (key == kKeySpace) return true;
    if (key >= kKeyA && key <= kKeyA + 25) return true;
    if (key >= kKey0 && key <= kKey0 + 9) return true;
    return key >= kKeyOemSemicolon && key <= kKeyOemQuote;
}

bool KeypadDigit(SDL_Keycode code, unsigned& digit) {
    if (code == SDLK_KP_0) {
        digit = 0;
        return true;
    }
    if (code >= SDLK_KP_1 && code <= SDLK_KP_9) {
        digit = static_cast<unsigned>(code - SDLK_KP_1) + 1;
        return true;
    }
    return false;
}

// The table entry of a scan code; a code beyond SDL's range (only a forged event has one)
// shares the entry of the unknown key.
std::size_t Slot(SDL_Scancode code) {
    const auto index = static_cast<std::size_t>(code);
    return index < SDL_NUM_SCANCODES ? index : 0;
}

}  // namespace

Modifiers ModifiersOf(std::uint16_t sdlMod) {
    Modifiers m;
    m.ctrl = (sdlMod & KMOD_CTRL) != 0;
    m.alt = (sdlMod & KMOD_ALT) != 0;
    m.shift = (sdlMod & KMOD_SHIFT) != 0;
    return m;
}

bool VirtualKeyOf(const SDL_Keysym& key, Key& out) {
    const SDL_Keycode code = key.sym;
    if (code >= SDLK_a && code <= SDLK_z) {
        out = static_cast<Key>(kKeyA + (code - SDLK_a));
        return true;
    }
    if (code >= SDLK_0 && code <= SDLK_9) {
        out = static_cast<Key>(kKey0 + (code - SDLK_0));
        return true;
    }
    if (code >= SDLK_F1 && code <= SDLK_F12) {
        out = static_cast<Key>(kKeyF1 + (code - SDLK_F1));
        return true;
    }
    if (code == SDLK_PAUSE) {
        out = (key.mod & KMOD_CTRL) ? kKeyCancel : kKeyBreak;
        return true;
    }
    const bool numLock = (key.mod & KMOD_NUM) != 0;
    unsigned digit = 0;
    if (numLock && KeypadDigit(code, digit)) {
        out = static_cast<Key>(kKey0 + digit);
        return true;
    }
    if (!numLock) {
        for (const KeyPair& p : kKeypadEditing) {
            if (p.sdl == code) {
                out = p.key;
                return true;
            }
        }
    }
    for (const KeyPair& p : kKeys) {
        if (p.sdl == code) {
            out = p.key;
            return true;
        }
    }
    return false;
}

void KeyTranslator::Emit(InputEvent::Kind kind, Key key, std::uint8_t character,
                         const Modifiers& mods) {
    out_.push_back(KeyEvent(kind, key, character, mods));
}

// A character with no key of its own: pressed and released at once.
void KeyTranslator::Press(std::uint8_t character, const Modifiers& mods) {
    Emit(InputEvent::Kind::KeyDown, kKeyPacket, character, mods);
    Emit(InputEvent::Kind::KeyUp, kKeyPacket, character, mods);
}

// The pending key had no text: with Alt it is an Alt combination; otherwise it typed nothing
// (a dead key waiting for the next one), so it goes on as a packet without a character, which
// TranslateMessage turns into no character at all.
void KeyTranslator::ResolvePending() {
    if (!pending_) return;
    pending_ = false;
    DownKey& d = downAs_[Slot(pendingScan_)];
    d.down = true;
    d.dropAlt = false;
    d.character = 0;
    d.key = pendingMods_.alt ? pendingKey_ : kKeyPacket;
    Emit(InputEvent::Kind::KeyDown, d.key, 0, pendingMods_);
}

void KeyTranslator::KeyDown(const SDL_Keysym& sym) {
    ResolvePending();
    swallowText_ = false;
    Key key{};
    if (!VirtualKeyOf(sym, key)) return;  // its text, if any, comes as a packet
    const Modifiers mods = ModifiersOf(sym.mod);
    if (TypesCharacter(key) && !mods.ctrl) {
        pending_ = true;
        pendingScan_ = sym.scancode;
        pendingKey_ = key;
        pendingMods_ = mods;
        return;
    }
    downAs_[Slot(sym.scancode)] = DownKey{true, key, 0, false};
    Emit(InputEvent::Kind::KeyDown, key, 0, mods);
    swallowText_ = TypesCharacter(key);
}

void KeyTranslator::KeyUp(const SDL_Keysym& sym) {
    ResolvePending();
    Modifiers mods = ModifiersOf(sym.mod);
    DownKey& d = downAs_[Slot(sym.scancode)];
    if (d.down) {
        d.down = false;
        if (d.dropAlt) mods.alt = false;
        Emit(InputEvent::Kind::KeyUp, d.key, d.character, mods);
        return;
    }
    Key key{};
    if (VirtualKeyOf(sym, key)) Emit(InputEvent::Kind::KeyUp, key, 0, mods);
}

void KeyTranslator::Text(const char* utf8) {
    if (!utf8) return;
    const std::string bytes = Utf8ToCp1252(utf8);
    if (swallowText_) {
        swallowText_ = false;
        return;
    }
    Modifiers typing = ModifiersOf(static_cast<std::uint16_t>(SDL_GetModState()));
    std::size_t from = 0;
    if (pending_) {
        pending_ = false;
        typing = pendingMods_;
        typing.alt = false;
        DownKey& d = downAs_[Slot(pendingScan_)];
        d.down = true;
        Key usKey{};
        bool shift = false;
        const auto first = bytes.empty() ? std::uint8_t{0} : static_cast<std::uint8_t>(bytes[0]);
        if (first != 0 && KeyForCharacter(first, usKey, shift) && usKey == pendingKey_) {
            // What the US layout types with this key: the key itself, Shift as the text says
            // (Caps Lock gives capitals without Shift).
            Modifiers mods = pendingMods_;
            mods.shift = shift;
            d = DownKey{true, pendingKey_, 0, false};
            Emit(InputEvent::Kind::KeyDown, pendingKey_, 0, mods);
        } else {
            d = DownKey{true, kKeyPacket, first, true};
            Emit(InputEvent::Kind::KeyDown, kKeyPacket, first, typing);
        }
        from = 1;
    } else {
        typing.alt = false;
        typing.ctrl = false;
    }
    for (std::size_t i = from; i < bytes.size(); ++i) {
        Press(static_cast<std::uint8_t>(bytes[i]), typing);
    }
}

// A key's text comes in the same batch as the key: what is still awaited by now never comes.
void KeyTranslator::EndOfBatch() {
    ResolvePending();
    swallowText_ = false;
}

std::vector<InputEvent> KeyTranslator::Take() {
    std::vector<InputEvent> taken;
    taken.swap(out_);
    return taken;
}

}  // namespace plat::sdl
