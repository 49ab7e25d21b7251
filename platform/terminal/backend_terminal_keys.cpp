// The bytes of a terminal's keyboard as key events (see KeyDecoder in backend_terminal.h).
#include <algorithm>
#include <charconv>

#include "platform/os/cp1252.h"
#include "platform/terminal/backend_terminal.h"

namespace plat::term {
namespace {

constexpr char kEsc = 0x1B;
constexpr std::string_view kPasteEnd = "\x1b[201~";

bool IsCsiParameter(char c) {
    return static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) <= 0x3F;
}

// How many bytes at the end of `s` may be the start of the paste's end mark.
std::size_t PartialPasteEnd(std::string_view s) {
    for (std::size_t n = std::min(s.size(), kPasteEnd.size() - 1); n > 0; --n) {
        if (kPasteEnd.substr(0, n) == s.substr(s.size() - n)) return n;
    }
    return 0;
}

// How many bytes at the end of `s` are an unfinished UTF-8 sequence.
std::size_t PartialUtf8(std::string_view s) {
    for (std::size_t back = 1; back <= 3 && back <= s.size(); ++back) {
        const auto c = static_cast<unsigned char>(s[s.size() - back]);
        if (c < 0x80) return 0;
        if (c >= 0xC0) {
            const std::size_t need = c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
            return need > back ? back : 0;
        }
    }
    return 0;
}

struct CodeKey {
    unsigned code;
    Key key;
};

// "CSI code ~" keys (vt220 and xterm).
constexpr CodeKey kTildeKeys[] = {
    {1, kKeyHome},         {2, kKeyInsert},       {3, kKeyDelete},       {4, kKeyEnd},
    {5, kKeyPageUp},       {6, kKeyPageDown},     {7, kKeyHome},         {8, kKeyEnd},
    {11, kKeyF1},          {12, Key(kKeyF1 + 1)}, {13, Key(kKeyF1 + 2)}, {14, Key(kKeyF1 + 3)},
    {15, Key(kKeyF1 + 4)}, {17, Key(kKeyF1 + 5)}, {18, Key(kKeyF1 + 6)}, {19, Key(kKeyF1 + 7)},
    {20, Key(kKeyF1 + 8)}, {21, kKeyF10},         {23, kKeyF11},         {24, kKeyF12},
};

// Keys named by the final byte of "CSI 1;m X" or "SS3 X".
constexpr CodeKey kFinalKeys[] = {
    {'A', kKeyUp},          {'B', kKeyDown},        {'C', kKeyRight}, {'D', kKeyLeft},
    {'H', kKeyHome},        {'F', kKeyEnd},         {'P', kKeyF1},    {'Q', Key(kKeyF1 + 1)},
    {'R', Key(kKeyF1 + 2)}, {'S', Key(kKeyF1 + 3)}, {'M', kKeyEnter},
};

// Key codes of the kitty protocol that are not characters.
constexpr CodeKey kKittyKeys[] = {
    {13, kKeyEnter},    {27, kKeyEscape},     {127, kKeyBackspace},  {9, kKeyTab},
    {32, kKeySpace},    {57362, kKeyBreak},   {57414, kKeyEnter},    {57441, kKeyShift},
    {57447, kKeyShift}, {57442, kKeyControl}, {57448, kKeyControl},  {57443, kKeyAlt},
    {57449, kKeyAlt},   {57417, kKeyLeft},    {57418, kKeyRight},    {57419, kKeyUp},
    {57420, kKeyDown},  {57421, kKeyPageUp},  {57422, kKeyPageDown}, {57423, kKeyHome},
    {57424, kKeyEnd},   {57425, kKeyInsert},  {57426, kKeyDelete},
};

bool Lookup(const CodeKey* table, std::size_t n, unsigned code, Key& key) {
    for (std::size_t i = 0; i < n; ++i) {
        if (table[i].code == code) {
            key = table[i].key;
            return true;
        }
    }
    return false;
}
template <std::size_t N>
bool Lookup(const CodeKey (&table)[N], unsigned code, Key& key) {
    return Lookup(table, N, code, key);
}

// The modifier parameter of xterm and kitty: 1 + shift 1, alt 2, ctrl 4 (others ignored).
Modifiers ModifiersOf(unsigned parameter) {
    const unsigned bits = parameter > 0 ? parameter - 1 : 0;
    Modifiers m;
    m.shift = (bits & 1) != 0;
    m.alt = (bits & 2) != 0;
    m.ctrl = (bits & 4) != 0;
    return m;
}

// "a:b;c;d:e" as numbers, fields split at ';', parts at ':'; a missing number is 0.
std::vector<std::vector<unsigned>> Fields(std::string_view params) {
    std::vector<std::vector<unsigned>> fields(1);
    unsigned value = 0;
    bool any = false;
    auto close = [&] {
        fields.back().push_back(any ? value : 0);
        value = 0;
        any = false;
    };
    for (char c : params) {
        if (c >= '0' && c <= '9') {
            value = value * 10 + static_cast<unsigned>(c - '0');
            if (value > 0x10FFFF) value = 0x10FFFF;  // a number no key has
            any = true;
        } else if (c == ':') {
            close();
        } else if (c == ';') {
            close();
            fields.emplace_back();
        }
    }
    close();
    return fields;
}

unsigned Part(const std::vector<std::vector<unsigned>>& f, std::size_t i, std::size_t j,
              unsigned otherwise) {
    if (i >= f.size() || j >= f[i].size() || f[i][j] == 0) return otherwise;
    return f[i][j];
}

// A complete UTF-8 sequence at the start, or 0 when it is cut off.
std::size_t Utf8Length(std::string_view s) {
    const auto lead = static_cast<unsigned char>(s[0]);
    std::size_t n = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    if (lead >= 0x80 && lead < 0xC0) n = 1;  // a stray continuation byte
    return s.size() >= n ? n : 0;
}

}  // namespace

void KeyDecoder::Emit(InputEvent::Kind kind, Key key, Modifiers mods, std::uint8_t character) {
    out_.push_back(KeyEvent(kind, key, character, mods));
}

// A key from a sequence that tells no release: down and up at once.
void KeyDecoder::Both(Key key, Modifiers mods, std::uint8_t character) {
    Emit(InputEvent::Kind::KeyDown, key, mods, character);
    Emit(InputEvent::Kind::KeyUp, key, mods, character);
}

// A typed character: the US key that types it, or a packet for what the layout has not.
void KeyDecoder::Character(char32_t cp, Modifiers mods) {
    unsigned char byte = 0;
    if (!CodePointToCp1252(cp, byte)) return;
    Key key{};
    bool shift = false;
    if (!KeyForCharacter(byte, key, shift)) return;
    mods.shift = mods.shift || shift;
    Both(key, mods, key == kKeyPacket ? byte : 0);
}

std::size_t KeyDecoder::ParseText(std::string_view s, bool final, bool alt) {
    const auto c = static_cast<unsigned char>(s[0]);
    Modifiers mods;
    mods.alt = alt;
    if (c >= 0x80) {
        const std::size_t n = Utf8Length(s);
        if (n == 0) return final ? s.size() : 0;  // cut off for good: dropped
        std::size_t pos = 0;
        char32_t cp = 0;
        if (NextUtf8CodePoint(s.substr(0, n), pos, cp)) Character(cp, mods);
        return n;
    }
    mods.ctrl = true;
    if (c == 0) {
        Both(kKeySpace, mods);
    } else if (c == 8) {
        Both(kKeyBackspace, mods);
    } else if (c == 10) {
        Both(kKeyEnter, mods);
    } else if (c == 9 || c == 13 || c == 127) {
        mods.ctrl = false;
        Both(c == 9 ? kKeyTab : c == 13 ? kKeyEnter : kKeyBackspace, mods);
    } else if (c <= 26) {
        Both(static_cast<Key>(kKeyA + c - 1), mods);
    } else if (c == 28 || c == 29) {
        Both(c == 28 ? kKeyOemBackslash : kKeyOemCloseBracket, mods);
    } else if (c == 30 || c == 31) {
        mods.shift = true;
        Both(c == 30 ? static_cast<Key>(kKey0 + 6) : kKeyOemMinus, mods);
    } else {
        mods.ctrl = false;
        Character(c, mods);
    }
    return 1;
}

std::size_t KeyDecoder::ParseCsi(std::string_view s, bool final) {
    // ESC [ parameters (0x30..0x3F), intermediates (0x20..0x2F), one final byte.
    std::size_t i = 2;
    while (i < s.size() && i < kLongestSequence && IsCsiParameter(s[i])) ++i;
    if (i >= kLongestSequence) {
        skippingCsi_ = true;
        return i;
    }
    if (i >= s.size()) return final ? s.size() : 0;  // an unfinished sequence is dropped
    Csi(s.substr(2, i - 2), s[i]);
    return i + 1;
}

std::size_t KeyDecoder::ParseSs3(std::string_view s, bool final) {
    std::size_t i = 2;
    while (i < s.size() && i < kLongestSequence && s[i] >= '0' && s[i] <= '9') ++i;
    if (i >= kLongestSequence) {
        skippingCsi_ = true;
        return i;
    }
    if (i >= s.size()) return final ? s.size() : 0;
    unsigned mods = 1;
    std::from_chars(s.data() + 2, s.data() + i, mods);
    Key key{};
    if (Lookup(kFinalKeys, static_cast<unsigned char>(s[i]), key)) Both(key, ModifiersOf(mods));
    return i + 1;
}

std::size_t KeyDecoder::ParseEscape(std::string_view s, bool final) {
    if (s.size() < 2) {
        if (!final) return 0;
        Both(kKeyEscape, Modifiers{});
        return 1;
    }
    if (s[1] == '[') return ParseCsi(s, final);
    if (s[1] == 'O' && (s.size() > 2 || !final)) return ParseSs3(s, final);
    if (s[1] == kEsc) {
        Both(kKeyEscape, Modifiers{});
        return 1;
    }
    const std::size_t n = ParseText(s.substr(1), final, true);
    return n == 0 ? 0 : n + 1;
}

// The rest of a sequence too long to be a key: its parameters and its final byte. A control
// byte (a new ESC) ends it without being taken.
std::size_t KeyDecoder::SkipLongSequence(std::string_view s) {
    std::size_t i = 0;
    while (i < s.size() && IsCsiParameter(s[i])) ++i;
    if (i == s.size()) return i;
    skippingCsi_ = false;
    const auto c = static_cast<unsigned char>(s[i]);
    return c >= 0x40 && c <= 0x7E ? i + 1 : i;
}

// Pasted characters as typed characters; every control character a blank.
void KeyDecoder::PastedText(std::string_view text) {
    for (std::size_t pos = 0; pos < text.size();) {
        char32_t cp = 0;
        if (!NextUtf8CodePoint(text, pos, cp)) continue;
        if (cp < 0x20 || (cp >= 0x7F && cp < 0xA0)) cp = ' ';
        Character(cp, Modifiers{});
    }
}

// Inside a paste: the text up to its end mark. What may be the start of the mark or of a
// character is held for the next bytes, unless no more are coming.
std::size_t KeyDecoder::ParsePaste(std::string_view s, bool final) {
    const std::size_t end = s.find(kPasteEnd);
    if (end != std::string_view::npos) {
        PastedText(s.substr(0, end));
        PasteEndMark();
        return end + kPasteEnd.size();
    }
    // The start of the end mark is held even when no more bytes came in time: a paste whose end
    // was cut by a slow line must still end, or every key after it would be text.
    std::size_t take = s.size() - PartialPasteEnd(s);
    if (!final) take -= std::min(take, PartialUtf8(s.substr(0, take)));
    PastedText(s.substr(0, take));
    return take;
}

// A pasted text may itself hold the end mark (a terminal multiplexer passes it through), and
// what follows it would then be pressed as keys: Enter, arrows, the answer to a question. So the
// paste ends only when its input burst does (no byte came for a moment, see Timeout); until then
// what comes is text too, and a further mark, the paste's real end, types nothing.
void KeyDecoder::PasteEndMark() {
    pasteEnded_ = true;
}

void KeyDecoder::EndPasteWithBurst() {
    if (!pasteEnded_) return;
    pasteEnded_ = false;
    pasting_ = false;
}

std::size_t KeyDecoder::ParseOne(std::string_view s, bool final) {
    if (pasting_) return ParsePaste(s, final);
    if (skippingCsi_) {
        const std::size_t used = SkipLongSequence(s);
        if (used > 0) return used;
    }
    if (s[0] == kEsc) return ParseEscape(s, final);
    return ParseText(s, final, false);
}

void KeyDecoder::Csi(std::string_view params, char final) {
    if (!params.empty() && params[0] == '?') {
        if (final == 'u') kittyReplied_ = true;
        if (final == 'c') attributesReplied_ = true;
        return;
    }
    if (!params.empty() && (params[0] == '>' || params[0] == '<' || params[0] == '=')) return;
    if (final == '~' && params == "200") {
        pasting_ = true;
        return;
    }
    const auto f = Fields(params);
    if (final == 'u') {
        KittyKey(Part(f, 0, 0, 0), f.size() > 1 ? f[1] : std::vector<unsigned>{},
                 f.size() > 2 ? f[2] : std::vector<unsigned>{});
        return;
    }
    if (final == '~' && Part(f, 0, 0, 0) == 27) {  // xterm's modifyOtherKeys: 27;mods;code
        KittyKey(Part(f, 2, 0, 0), {Part(f, 1, 0, 1)}, {});
        return;
    }
    Key key{};
    const bool known = final == '~'   ? Lookup(kTildeKeys, Part(f, 0, 0, 0), key)
                       : final == 'Z' ? (key = kKeyTab, true)
                                      : Lookup(kFinalKeys, static_cast<unsigned char>(final), key);
    if (!known) return;
    Modifiers mods = ModifiersOf(Part(f, 1, 0, 1));
    if (final == 'Z') mods.shift = true;
    const unsigned event = Part(f, 1, 1, 0);
    if (event == 0 && !kittyReplied_) {
        Both(key, mods);
    } else {
        Emit(event == 3 ? InputEvent::Kind::KeyUp : InputEvent::Kind::KeyDown, key, mods);
    }
}

// "CSI code ; mods:event ; text u": the kitty protocol (and the plain "CSI code;mods u" of
// terminals that only disambiguate). Keys go down as the SDL keyboard sends them: a US key as
// itself when the text is what it types, any other text as a packet.
void KeyDecoder::KittyKey(unsigned code, const std::vector<unsigned>& modParts,
                          const std::vector<unsigned>& text) {
    Modifiers mods = ModifiersOf(modParts.empty() || modParts[0] == 0 ? 1 : modParts[0]);
    const unsigned event = modParts.size() > 1 ? modParts[1] : 0;
    const bool up = event == 3;
    Key key{};
    bool shift = false;
    std::uint8_t packet = 0;
    if (Lookup(kKittyKeys, code, key)) {
        if (key == kKeyBreak && mods.ctrl) key = kKeyCancel;
    } else if (code >= 57399 && code <= 57408) {
        key = static_cast<Key>(kKey0 + (code - 57399));
    } else {
        unsigned char byte = 0;
        if (!CodePointToCp1252(code, byte) || !KeyForCharacter(byte, key, shift)) return;
        if (key == kKeyPacket) packet = byte;
    }
    unsigned char typed = 0;
    if (!text.empty() && text[0] >= 32 && CodePointToCp1252(text[0], typed)) {
        Key typedKey{};
        bool typedShift = false;
        if (KeyForCharacter(typed, typedKey, typedShift) && typedKey == key && key != kKeyPacket) {
            mods.shift = typedShift;
        } else {
            key = kKeyPacket;
            packet = typed;
            mods.shift = typedShift;
        }
    }
    const bool kitty = kittyReplied_ || event != 0;
    if (!kitty) {
        Both(key, mods, packet);
        return;
    }
    // A release carries no text: it goes up as what the key went down as.
    for (auto it = downAs_.begin(); up && it != downAs_.end(); ++it) {
        if (it->code == code) {
            key = it->key;
            packet = it->packet;
            downAs_.erase(it);
            break;
        }
    }
    if (!up && key == kKeyPacket && downAs_.size() < kMaxDownKeys) {
        downAs_.push_back(DownKey{code, key, packet});
    }
    Emit(up ? InputEvent::Kind::KeyUp : InputEvent::Kind::KeyDown, key, mods, packet);
}

void KeyDecoder::Feed(std::string_view bytes) {
    held_.append(bytes);
    std::size_t at = 0;
    while (at < held_.size()) {
        const std::size_t used = ParseOne(std::string_view(held_).substr(at), false);
        if (used == 0) break;
        at += used;
    }
    held_.erase(0, at);
}

void KeyDecoder::Timeout() {
    std::size_t at = 0;
    while (at < held_.size()) {
        const std::size_t used = ParseOne(std::string_view(held_).substr(at), true);
        if (used == 0) break;  // the start of a paste's end mark, kept for the rest
        at += used;
    }
    held_.erase(0, at);
    EndPasteWithBurst();
}

std::vector<InputEvent> KeyDecoder::Take() {
    std::vector<InputEvent> taken;
    taken.swap(out_);
    return taken;
}

}  // namespace plat::term
