/*
 * Parses a key script into ScriptSteps. ParseKeyScript cuts the UTF-8 text at newlines and gives
 * each numbered line to a Parser, whose Line picks Text, Combo, Single, Wait or Clipboard by the
 * first word. Key names go through KeyByName, which tries Break, the named keys, F1 to F12 and
 * then a single Windows-1252 character. The Parser keeps the modifiers pressed with `down` from
 * line to line, so later presses carry them. Each problem adds a message with its line number to
 * the caller's errors; the line or character at fault is mostly left out, and parsing goes on.
 */
#include "platform/headless/key_script.h"

#include <cstdio>
#include <string>

#include "platform/os/cp1252.h"

namespace plat {
namespace {

// A day is more than any test waits; the limit keeps the clock far from overflowing.
constexpr std::uint64_t kLongestWait = 86400000;

struct NamedKey {
    const char* name;
    Key key;
};

// KeyByName searches this table after Break and before the function keys; Esc and Escape both give
// kKeyEscape.
constexpr NamedKey kNamedKeys[] = {
    {"Enter", kKeyEnter},   {"Esc", kKeyEscape},          {"Escape", kKeyEscape},
    {"Tab", kKeyTab},       {"Backspace", kKeyBackspace}, {"Space", kKeySpace},
    {"Insert", kKeyInsert}, {"Delete", kKeyDelete},       {"Home", kKeyHome},
    {"End", kKeyEnd},       {"PageUp", kKeyPageUp},       {"PageDown", kKeyPageDown},
    {"Up", kKeyUp},         {"Down", kKeyDown},           {"Left", kKeyLeft},
    {"Right", kKeyRight},
};

// Only spaces and tabs count as blanks; Line has already removed a trailing '\r'.
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// ctrl, alt or shift: the modifier's key and the flag it sets.
bool ModifierByName(std::string_view name, Key& key, bool Modifiers::*& flag) {
    // The flag comes back as a pointer to a Modifiers member, so each caller sets it with .* on
    // whichever Modifiers it holds: a copy for one press, or the held set.
    if (EqualIgnoringCase(name, "ctrl") || EqualIgnoringCase(name, "control")) {
        key = kKeyControl;
        flag = &Modifiers::ctrl;
    } else if (EqualIgnoringCase(name, "alt")) {
        key = kKeyAlt;
        flag = &Modifiers::alt;
    } else if (EqualIgnoringCase(name, "shift")) {
        key = kKeyShift;
        flag = &Modifiers::shift;
    } else {
        return false;
    }
    return true;
}

bool FunctionKeyByName(std::string_view name, Key& key) {
    // Only F or f and one or two digits pass; "F05" is read as 5 and accepted, while "F0", "F13"
    // and "F012" fail.
    if (name.size() < 2 || name.size() > 3 || (name[0] != 'F' && name[0] != 'f')) return false;
    int number = 0;
    for (char c : name.substr(1)) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + (c - '0');
    }
    if (number < 1 || number > 12) return false;
    // The function keys are taken to follow kKeyF1 in order: F5 gives kKeyF1 + 4.
    key = static_cast<Key>(kKeyF1 + number - 1);
    return true;
}

// The text of a script line as it may be shown on a terminal: control characters (ESC would
// start a terminal command), C1 controls and bytes that are not UTF-8 are shown escaped.
std::string ShownSafely(std::string_view text) {
    std::string out;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t from = at;
        char32_t cp = 0;
        bool valid = NextUtf8CodePoint(text, at, cp);
        // A valid code point is copied as it is, except a C0 control (below 0x20), DEL (0x7F) or a
        // C1 control (0x80 to 0x9F). Those, and every byte of a malformed sequence, become one
        // \xHH per byte, so ESC is shown as \x1B.
        if (valid && cp >= 0x20 && (cp < 0x7F || cp > 0x9F)) {
            out.append(text.substr(from, at - from));
            continue;
        }
        char escaped[8];
        for (std::size_t i = from; i < at; ++i) {
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += escaped;
        }
    }
    return out;
}

// Every error message passes through here, so the text of a script line only ever reaches it
// escaped.
std::string Describe(int line, const std::string& what) {
    return "key script line " + std::to_string(line) + ": " + ShownSafely(what);
}

std::string CodePointName(char32_t cp) {
    char buffer[16];
    // %04X pads to four hex digits: 0x41 prints as U+0041, and wider values print in full.
    std::snprintf(buffer, sizeof buffer, "U+%04X", static_cast<unsigned>(cp));
    return buffer;
}

// A tap is two events in one step, down and then up with the same modifiers, so the release comes
// in the same delivery as the press.
ScriptStep PressStep(int line, Key key, std::uint8_t character, const Modifiers& modifiers) {
    ScriptStep step;
    step.kind = ScriptStep::Kind::Keys;
    step.line = line;
    step.events.push_back(KeyEvent(InputEvent::Kind::KeyDown, key, character, modifiers));
    step.events.push_back(KeyEvent(InputEvent::Kind::KeyUp, key, character, modifiers));
    return step;
}

struct Parser {
    std::vector<ScriptStep> steps;
    // A reference to the caller's vector: messages gather there over the whole parse.
    std::vector<std::string>& errors;
    Modifiers held;  // modifiers pressed with "down" and not yet released
    int line = 0;

    void Error(const std::string& what) { errors.push_back(Describe(line, what)); }

    void Text(std::string_view rest) {
        std::size_t pos = 0;
        while (pos < rest.size()) {
            char32_t cp = 0;
            unsigned char byte = 0;
            if (!NextUtf8CodePoint(rest, pos, cp)) {
                Error("malformed UTF-8 left out");
                continue;
            }
            if (!CodePointToCp1252(cp, byte)) {
                Error(CodePointName(cp) + " has no Windows-1252 character; left out");
                continue;
            }
            Key key{};
            bool shift = false;
            if (!KeyForCharacter(byte, key, shift)) {
                Error(CodePointName(cp) + " cannot be typed; left out");
                continue;
            }
            // Modifiers held by `down` stay in force. Shift is added for a character that needs it
            // but is never removed when it is held.
            Modifiers m = held;
            m.shift = m.shift || shift;
            steps.push_back(PressStep(line, key, byte, m));
        }
    }

    void Combo(std::string_view combo) {
        if (combo.empty()) return Error("key without a key name");
        std::string_view name = combo;
        std::string_view head;
        // A combo ending in "++" names the plus key itself, and a lone "+" does too. Otherwise the
        // last '+' splits the modifiers from the key name: ctrl+alt+Delete gives head "ctrl+alt"
        // and name "Delete".
        if (combo.size() >= 2 && combo.substr(combo.size() - 2) == "++") {
            name = "+";
            head = combo.substr(0, combo.size() - 2);
        } else if (combo != "+") {
            std::size_t plus = combo.rfind('+');
            if (plus != std::string_view::npos) {
                name = combo.substr(plus + 1);
                head = combo.substr(0, plus);
            }
        }
        Modifiers m = held;
        // Every part of the head must name a modifier. An empty part, as between the two pluses of
        // ctrl++alt+x, counts as an unknown modifier and drops the line.
        while (!head.empty()) {
            std::size_t plus = head.find('+');
            std::string_view part = head.substr(0, plus);
            head = plus == std::string_view::npos ? std::string_view() : head.substr(plus + 1);
            Key unused{};
            bool Modifiers::*flag = nullptr;
            if (!ModifierByName(part, unused, flag)) {
                return Error("unknown modifier \"" + std::string(part) + "\"");
            }
            m.*flag = true;
        }
        Key key{};
        bool Modifiers::*flag = nullptr;
        // A modifier used as the key name is tapped alone with its own flag set: key ctrl+shift
        // gives a Shift tap with Ctrl and Shift set and no character.
        if (ModifierByName(name, key, flag)) {
            m.*flag = true;
            steps.push_back(PressStep(line, key, 0, m));
            return;
        }
        bool shift = false;
        std::uint8_t character = 0;
        // m.ctrl is passed on so that ctrl+Break becomes kKeyCancel.
        if (!KeyByName(name, m.ctrl, key, shift, character)) {
            return Error("unknown key \"" + std::string(name) + "\"");
        }
        m.shift = m.shift || shift;
        steps.push_back(PressStep(line, key, character, m));
    }

    void Single(std::string_view name, bool down) {
        if (name.empty()) return Error("down or up without a key name");
        Key key{};
        bool Modifiers::*flag = nullptr;
        std::uint8_t character = 0;
        if (ModifierByName(name, key, flag)) {
            // The held set changes before the event is built. A `down ctrl` event therefore
            // already has ctrl set, and an `up ctrl` event has it cleared; later lines keep the
            // new state.
            held.*flag = down;
        } else {
            bool shift = false;
            if (!KeyByName(name, held.ctrl, key, shift, character)) {
                return Error("unknown key \"" + std::string(name) + "\"");
            }
        }
        // kind keeps its default, Keys, but the step holds one event, unlike the two-event taps.
        ScriptStep step;
        step.line = line;
        step.events.push_back(KeyEvent(down ? InputEvent::Kind::KeyDown : InputEvent::Kind::KeyUp,
                                       key, character, held));
        steps.push_back(step);
    }

    void Wait(std::string_view number) {
        std::uint64_t ms = 0;
        if (number.empty()) return Error("wait without a number of milliseconds");
        for (char c : number) {
            if (c < '0' || c > '9') return Error("wait needs a whole number of milliseconds");
            ms = ms * 10 + static_cast<std::uint64_t>(c - '0');
            // This check runs after every digit, so the value is at most 86400000 before the next
            // multiplication by 10 and can never overflow.
            if (ms > kLongestWait) return Error("wait longer than a day");
        }
        ScriptStep step;
        step.kind = ScriptStep::Kind::Wait;
        step.milliseconds = ms;
        step.line = line;
        steps.push_back(step);
    }

    void Clipboard(std::string_view rest) {
        std::size_t dropped = 0;
        ScriptStep step;
        step.kind = ScriptStep::Kind::Clipboard;
        // Unlike `text`, characters that cannot be converted bring one message for the whole line,
        // and the rest of the text still reaches the clipboard.
        step.text = Utf8ToCp1252(rest, &dropped);
        step.line = line;
        if (dropped) Error("characters without a Windows-1252 byte left out of the clipboard");
        steps.push_back(step);
    }

    void Line(std::string_view text) {
        // Dropping one '\r' lets CRLF scripts parse like LF ones.
        if (!text.empty() && text.back() == '\r') text.remove_suffix(1);
        std::string_view trimmed = TrimBlanks(text);
        // '#' starts a comment only as the first non-blank character; later in a line it is
        // ordinary text.
        if (trimmed.empty() || trimmed.front() == '#') return;
        std::size_t start = text.find_first_not_of(" \t");
        text = text.substr(start);
        // Only the first blank after the command is a separator. "text  a" with two spaces gives
        // rest " a", which types a space and then a.
        std::size_t blank = text.find_first_of(" \t");
        std::string_view command = text.substr(0, blank);
        // `text` and `clipboard` take the rest of the line exactly, blanks included.
        std::string_view rest =
            blank == std::string_view::npos ? std::string_view() : text.substr(blank + 1);
        if (EqualIgnoringCase(command, "text")) {
            Text(rest);
        } else if (EqualIgnoringCase(command, "clipboard")) {
            Clipboard(rest);
        } else if (EqualIgnoringCase(command, "key")) {
            Combo(TrimBlanks(rest));
        } else if (EqualIgnoringCase(command, "down")) {
            Single(TrimBlanks(rest), true);
        } else if (EqualIgnoringCase(command, "up")) {
            Single(TrimBlanks(rest), false);
        } else if (EqualIgnoringCase(command, "close")) {
            ScriptStep step;
            step.kind = ScriptStep::Kind::Close;
            step.line = line;
            steps.push_back(step);
        } else if (EqualIgnoringCase(command, "wait")) {
            Wait(TrimBlanks(rest));
        } else {
            Error("unknown event \"" + std::string(command) + "\"");
        }
    }
};

}  // namespace

bool KeyByName(std::string_view name, bool ctrl, Key& key, bool& shift, std::uint8_t& character) {
    // Both outputs are reset first, so a name found as Break, in the table or as a function key
    // reports no Shift and no character.
    shift = false;
    character = 0;
    if (EqualIgnoringCase(name, "Break")) {
        key = ctrl ? kKeyCancel : kKeyBreak;
        return true;
    }
    for (const NamedKey& k : kNamedKeys) {
        if (EqualIgnoringCase(name, k.name)) {
            key = k.key;
            return true;
        }
    }
    if (FunctionKeyByName(name, key)) return true;
    std::size_t dropped = 0;
    std::string bytes = Utf8ToCp1252(name, &dropped);
    // The name must become exactly one Windows-1252 byte; a longer name that matched nothing
    // before fails here.
    if (dropped || bytes.size() != 1) return false;
    auto byte = static_cast<std::uint8_t>(bytes[0]);
    // A letter, in either case, is folded to upper case, and that byte is the key. It comes back
    // with no character and no Shift.
    if (byte >= 'a' && byte <= 'z') byte = static_cast<std::uint8_t>(byte - 32);
    if (byte >= 'A' && byte <= 'Z') {
        key = static_cast<Key>(byte);  // a letter names its key, in either case
        return true;
    }
    // Space and control bytes cannot be named as characters; Space is found in the table instead.
    if (byte <= ' ') return false;
    if (!KeyForCharacter(byte, key, shift)) return false;
    character = byte;
    return true;
}

std::vector<ScriptStep> ParseKeyScript(std::string_view utf8, std::vector<std::string>& errors) {
    // line starts at 0 and goes up before each line is handled, so the first line is numbered 1.
    Parser parser{{}, errors, {}, 0};
    std::size_t start = 0;
    while (start < utf8.size()) {
        std::size_t end = utf8.find('\n', start);
        // The last line needs no newline. A trailing newline adds no empty line, because start
        // then equals the size and the loop ends.
        if (end == std::string_view::npos) end = utf8.size();
        ++parser.line;
        parser.Line(utf8.substr(start, end - start));
        start = end + 1;
    }
    return std::move(parser.steps);
}

}  // namespace plat
