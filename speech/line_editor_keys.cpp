// What each key does in the line editor. Two tables, one for function, cursor and editing keys
// (a 0 followed by a second code), one for ordinary codes; a key in neither ends editing (a
// 0-n key) or is typed (an ordinary code).
#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

#include "braille/braille_display.h"
#include "crt/crt.h"
#include "platform/window/keys.h"
#include "review/screen_review.h"
#include "speech/config.h"
#include "speech/extensions.h"
#include "speech/line_editor_state.h"
#include "speech/links.h"
#include "speech/speech.h"
#include "speech/startup.h"
#include "speech/time_speech.h"

namespace {

using KeyAction = void (*)(LineEditor&, std::uint8_t);

struct KeyBinding {
    std::uint8_t code;
    KeyAction action;
};

constexpr std::uint8_t kEscape = 27;
constexpr std::uint8_t kEnter = 13;

void EndEditing(LineEditor& e, std::uint8_t code) {
    e.ended = true;
    e.resultKey = code;
}

bool IsAsciiLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

void BlankWholeLine(LineEditor& e) {
    e.line.assign(static_cast<std::size_t>(e.length), ' ');
}

// Puts the marked span's ends in order: anchor at the smaller.
void OrderSelection(LineEditor& e) {
    if (e.anchor > e.end) std::swap(e.anchor, e.end);
}

// ---- 0-n keys ----

void ToggleEcho(LineEditor&, std::uint8_t) {
    bool& echo = SpeechSettings().EchoTyping;
    echo = !echo;
    SpeakPrompt(echo ? "_FALACI" : "_FALDLG");
}

void OpenWordAtCursor(LineEditor& e, std::uint8_t) {
    const std::string word = LinkWordAtCursor(e);
    if (word.empty()) {
        PlayBeep();
    } else {
        OpenLink(word);
    }
}

void MoveLeft(LineEditor& e, std::uint8_t) {
    if (e.cursor <= 1) {
        PlayBeep();
        return;
    }
    --e.cursor;
    SpeakCharacter(CharAt(e, e.cursor));
}

// With Alt, a letter is said by its word of the phonetic alphabet.
void MoveRight(LineEditor& e, std::uint8_t) {
    if (e.cursor > e.length) {
        PlayBeep();
        return;
    }
    // The cursor moves before the character is said, so that a Braille display shows the move
    // at once rather than after the sound.
    const std::uint8_t c = CharAt(e, e.cursor++);
    if (IsAsciiLetter(c) && plat::KeyHeld(plat::kKeyAlt)) {
        SpeakPrompt("_FON" + std::to_string(c));
    } else {
        SpeakCharacter(c);
    }
}

// Shift+Delete: the marked span goes, said as one deletion and then character by character.
void DeleteMarkedSpan(LineEditor& e) {
    OrderSelection(e);
    e.cursor = e.anchor;
    SpeakPrompt("_DEL");
    for (int i = e.anchor; i < e.end; ++i) DeleteCharacter(e, false);
    e.end = e.anchor;
}

void DeleteKey(LineEditor& e, std::uint8_t) {
    if (SelectionSet(e)) {
        DeleteMarkedSpan(e);
    } else {
        DeleteCharacter(e, true);
    }
}

// Ctrl+F4: the next key typed chooses the speed level; Esc or Enter keep it. A level 1 to 5 is
// kept for the next start; another key gives the middle level for this run only.
void ChangeSpeed(LineEditor&, std::uint8_t) {
    SpeakPrompt("_VELOC");
    std::uint8_t c = 0;
    do {
        c = ReadKeySpoken();
    } while (KeyAvailable());
    if (c == kEscape || c == kEnter) return;
    const std::string promptFolder = SpeechSettings().PromptFolder;
    FinishSpeech();
    StartSpeech(c - '0', promptFolder);
    if (c >= '1' && c <= '5') WriteConfigValue("TRADUTOR", "VELOCIDADE", std::string(1, char(c)));
}

// Ctrl+Alt+F9 enters the screen review; Ctrl+F9 alone is returned to the program. Desktops
// take Ctrl+Alt+F9 to switch to text console 9, so it never reaches a window there: Ctrl+Shift+F9
// enters the review too, as Ctrl+Shift+F11 and F12 stand in for the chord keyboard's pair.
void ReviewOrEnd(LineEditor& e, std::uint8_t n) {
    if (plat::KeyHeld(plat::kKeyAlt) || e.shift) {
        ScreenReview();
    } else {
        EndEditing(e, n);
    }
}

void CopyToClipboardKey(LineEditor& e, std::uint8_t) {
    if (SelectionSet(e)) {
        OrderSelection(e);
        const std::string marked = e.line.substr(static_cast<std::size_t>(e.anchor - 1),
                                                 static_cast<std::size_t>(e.end - e.anchor));
        CopyToClipboard(marked.c_str());
    } else {
        CopyToClipboard((LineWithoutTrailingBlanks(e) + "\r\n").c_str());
    }
}

// The clipboard's first line, at most L characters.
std::string ClipboardFirstLine(const LineEditor& e) {
    std::string text(static_cast<std::size_t>(e.length) + 1, '\0');
    PasteFromClipboard(text.data(), e.length + 1);
    text.resize(std::strlen(text.c_str()));
    return text.substr(0, text.find_first_of("\r\n"));
}

// The pasted text replaces the marked span, or goes in at the cursor, and becomes the mark.
void PasteKey(LineEditor& e, std::uint8_t) {
    const std::string pasted = ClipboardFirstLine(e);
    if (e.firstKey) {
        PlayClick();
        PlayClick();
        BlankWholeLine(e);
    }
    int from = e.cursor, to = e.cursor;
    if (SelectionSet(e)) {
        OrderSelection(e);
        from = e.anchor;
        to = e.end;
    }
    std::string joined = e.line.substr(0, static_cast<std::size_t>(from - 1)) + pasted +
                         e.line.substr(static_cast<std::size_t>(to - 1));
    joined.resize(static_cast<std::size_t>(e.length), ' ');
    e.line = joined;
    e.cursor = from;
    e.anchor = from;
    e.end = std::min(from + static_cast<int>(pasted.size()), e.length + 1);
}

// A routing key of the Braille display: the cursor goes to the position it points at.
void RouteCursor(LineEditor& e, std::uint8_t) {
    int row = 0, position = 0;
    if (braille::TakeRoutedPosition(row, position))
        e.cursor = std::clamp(position, 1, e.length + 1);
}

constexpr KeyBinding kExtendedKeys[] = {
    {braille::kBrailleRouteCode, RouteCursor},
    {59, [](LineEditor& e, std::uint8_t) { SpeakWordAtCursor(e); }},
    {62, ToggleEcho},
    {66, [](LineEditor&, std::uint8_t) { SpeakCurrentTime(); }},
    {70, OpenWordAtCursor},
    {71, [](LineEditor& e, std::uint8_t) { e.cursor = 1; }},
    {75, MoveLeft},
    {77, MoveRight},
    {79, [](LineEditor& e, std::uint8_t) { e.cursor = AfterLastNonBlank(e); }},
    {83, DeleteKey},
    {94, [](LineEditor& e, std::uint8_t) { SpeakText(LineWithoutTrailingBlanks(e)); }},
    {97, ChangeSpeed},
    {101, [](LineEditor&, std::uint8_t) { SpeakCurrentDate(); }},
    {102, ReviewOrEnd},
    {115, [](LineEditor& e, std::uint8_t) { MoveToPreviousWord(e); }},
    {116, [](LineEditor& e, std::uint8_t) { MoveToNextWord(e); }},
    {254, PasteKey},
    {255, CopyToClipboardKey},
};

// ---- ordinary keys ----

void EraseToEnd(LineEditor& e, std::uint8_t) {
    if (e.cursor <= e.length) {
        std::fill(e.line.begin() + (e.cursor - 1), e.line.end(), ' ');
    }
    SpeakPrompt("_APFCPO");
}

void Backspace(LineEditor& e, std::uint8_t) {
    if (e.cursor <= 1) {
        PlayBeep();
        return;
    }
    --e.cursor;
    DeleteCharacter(e, true);
}

void EraseToStart(LineEditor& e, std::uint8_t) {
    std::string rest = e.line.substr(static_cast<std::size_t>(e.cursor - 1));
    rest.resize(static_cast<std::size_t>(e.length), ' ');
    e.line = rest;
    e.cursor = 1;
    SpeakPrompt("_APICPO");
}

void RestoreStartingCopy(LineEditor& e, std::uint8_t) {
    e.line = e.startingCopy;
    e.cursor = 1;
    for (int i = 0; i < 3; ++i) PlayBeep();
}

void EraseLine(LineEditor& e, std::uint8_t) {
    BlankWholeLine(e);
    SpeakPrompt("_CPOAPA");
    e.cursor = 1;
}

// Enter ends the word being typed too, which the echo of words says.
void EndWithEnter(LineEditor& e, std::uint8_t c) {
    EchoEnter(WordBeforeCursor(e));
    EndEditing(e, c);
}

// Ctrl+\ dials the line as telephone tones; a key stops the dialling.
void DialLine(LineEditor& e, std::uint8_t) {
    for (char c : LineWithoutTrailingBlanks(e)) {
        if (KeyAvailable()) return;
        DialDtmf(std::string(1, c));
    }
}

constexpr KeyBinding kOrdinaryKeys[] = {
    {3, CopyToClipboardKey},
    {4, EraseToEnd},
    {8, Backspace},
    {9, EndEditing},
    {10, EndEditing},
    {11, [](LineEditor& e, std::uint8_t) { SpeakText(std::to_string(e.cursor)); }},
    {13, EndWithEnter},
    {19, EraseToStart},
    {21, RestoreStartingCopy},
    {22, PasteKey},
    {25, EraseLine},
    {27, EndEditing},
    {28, DialLine},
    {127, [](LineEditor& e, std::uint8_t) { DeleteWordAtCursor(e); }},
};

// On the first key of a call, a key that types over a given text first clears it, with two
// clicks to say that the old text is gone.
void ApplyFirstKeyRule(LineEditor& e, std::uint8_t c) {
    if (!e.firstKey) return;
    if (e.line.find_first_not_of(' ', static_cast<std::size_t>(e.cursor - 1)) ==
        std::string::npos) {
        return;
    }
    PlayClick();
    PlayClick();
    if (c >= ' ') BlankWholeLine(e);
}

// The line keeps its length: the character inserted pushes the last one out.
void InsertCharacter(LineEditor& e, std::uint8_t c) {
    if (e.cursor > e.length) {
        PlayBeep();
        return;
    }
    e.line.insert(static_cast<std::size_t>(e.cursor - 1), 1, static_cast<char>(c));
    e.line.pop_back();
    MoveCursor(e.column + e.cursor - e.first, e.row);
    WriteCharToScreen(c);
    const std::string wordBefore = WordBeforeCursor(e);
    ++e.cursor;
    // Starting the echo (a recording read, the sound device fed) takes its time on a busy
    // machine; the display shows the character first instead of after it.
    RefreshDisplayNow();
    EchoTyped(c, wordBefore);
}

KeyAction FindAction(const KeyBinding* first, const KeyBinding* last, std::uint8_t code) {
    const KeyBinding* found =
        std::find_if(first, last, [code](const KeyBinding& b) { return b.code == code; });
    return found == last ? nullptr : found->action;
}

}  // namespace

void DoExtendedKey(LineEditor& e, std::uint8_t n) {
    constexpr std::uint8_t kFirstCtrlAltDigit = 120, kLastCtrlAltDigit = 129;
    if (n >= kFirstCtrlAltDigit && n <= kLastCtrlAltDigit) return;
    const KeyAction action = FindAction(std::begin(kExtendedKeys), std::end(kExtendedKeys), n);
    if (action) {
        action(e, n);
    } else {
        EndEditing(e, n);
    }
}

void DoOrdinaryKey(LineEditor& e, std::uint8_t c) {
    const KeyAction action = FindAction(std::begin(kOrdinaryKeys), std::end(kOrdinaryKeys), c);
    if (action) {
        action(e, c);
        return;
    }
    ApplyFirstKeyRule(e, c);
    if (c >= ' ') InsertCharacter(e, c);
}

// The shown positions are written again at once; the deleted character is said after the
// deletion prompt.
void DeleteCharacter(LineEditor& e, bool withPrompt) {
    if (e.cursor > e.length) {
        PlayBeep();  // nothing under the cursor to delete
        return;
    }
    const std::uint8_t removed = CharAt(e, e.cursor);
    e.line.erase(static_cast<std::size_t>(e.cursor - 1), 1);
    e.line.push_back(' ');
    ShowPositions(e);
    if (withPrompt) SpeakPrompt("_DEL");
    SpeakCharacter(removed);
}
