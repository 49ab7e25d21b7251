// The line editor's loop: the field on the screen, one key at a time, the marked span, and the
// ending. The actions of the keys are in line_editor_keys.cpp, the word moves in
// line_editor_words.cpp.
#include "speech/line_editor.h"

#include <algorithm>
#include <ostream>

#include "braille/braille_display.h"
#include "crt/crt.h"
#include "platform/window/keys.h"
#include "speech/extensions.h"
#include "speech/line_editor_state.h"
#include "speech/speech.h"

namespace {

constexpr int kScreenWidth = 80;
constexpr int kScreenHeight = 25;
// The field ends two cells before the right edge, so the cursor always has a cell to sit in.
constexpr int kFieldEdge = 79;
constexpr std::uint8_t kMarkBackground = 8;
constexpr std::uint8_t kEscape = 27;
constexpr int kReadLineLength = 255;

void StartEditing(LineEditor& e, const std::string& text, int column, int row, int maxLength) {
    e = LineEditor{};
    e.length = std::clamp(maxLength, 0, kLongestEditedLine);
    e.line = text.substr(0, static_cast<std::size_t>(e.length));
    e.line.resize(static_cast<std::size_t>(e.length), ' ');
    e.startingCopy = e.line;
    e.column = std::clamp(column, 1, kScreenWidth);
    e.row = std::clamp(row, 1, kScreenHeight);
    e.width = std::clamp(kFieldEdge - e.column, 0, e.length);
}

// Control characters would move the screen cursor or vanish; they show as blanks.
std::uint8_t Shown(std::uint8_t c) {
    return c < ' ' ? ' ' : c;
}

bool Marked(const LineEditor& e, int position) {
    if (!SelectionSet(e)) return false;
    return position >= std::min(e.anchor, e.end) && position < std::max(e.anchor, e.end);
}

// Writes `count` positions from `from` at the screen cursor, each once; with marking, the ones
// inside the marked span go on background colour 8.
void WritePositions(const LineEditor& e, int from, int count, bool marking) {
    const std::uint8_t background = static_cast<std::uint8_t>(CurrentAttribute() >> 4);
    const int stop = from + std::min(count, e.length - from + 1);
    for (int position = from; position < stop;) {
        const bool marked = marking && Marked(e, position);
        std::string run;
        for (; position < stop && (marking && Marked(e, position)) == marked; ++position)
            run += static_cast<char>(Shown(CharAt(e, position)));
        SetBackgroundColor(marked ? kMarkBackground : background);
        WriteToScreen(reinterpret_cast<const std::uint8_t*>(run.data()),
                      static_cast<std::uint16_t>(run.size()));
    }
    SetBackgroundColor(background);
}

void ClearSelection(LineEditor& e) {
    e.anchor = 0;
    e.end = 0;
}

// Function, cursor and editing keys, with Shift extending the marked span.
void HandleExtendedKey(LineEditor& e, std::uint8_t n) {
    constexpr std::uint8_t kShiftInsert = 254, kCtrlInsert = 255;
    if (!e.shift && n != kShiftInsert && n != kCtrlInsert) ClearSelection(e);
    if (e.shift && e.anchor == 0) e.anchor = e.cursor;
    DoExtendedKey(e, n);
    if (e.shift) e.end = e.cursor;
}

void HandleOrdinaryKey(LineEditor& e, std::uint8_t c) {
    constexpr std::uint8_t kCtrlC = 3, kCtrlV = 22;
    const bool copyOrPaste = c == kCtrlC || c == kCtrlV;
    if (!copyOrPaste) ClearSelection(e);
    DoOrdinaryKey(e, c);
    if (copyOrPaste && e.shift) e.end = e.cursor;
}

// A key as the queue gives it: an ordinary code, or a 0 and a second code.
struct EditorKey {
    bool extended = false;
    std::uint8_t code = 0;
};

EditorKey KeyFrom(std::uint8_t first) {
    if (first != 0) return {false, first};
    return {true, ReadKeyCode()};
}

// Ctrl+Alt with Q, W or E gives a character on some layouts: the character that follows is the
// key. Without one, nothing was typed (false).
bool ResolveTypingCombination(EditorKey& key) {
    if (!key.extended || key.code < 16 || key.code > 18) return true;
    if (!KeyAvailable()) return false;
    key = KeyFrom(ReadKeyCode());
    return true;
}

void HandleNextKey(LineEditor& e) {
    const std::uint8_t c = ReadKeyCode();
    StopSpeech();  // any key silences what is being said
    e.shift = plat::KeyHeld(plat::kKeyShift);
    EditorKey key = KeyFrom(c);
    if (!ResolveTypingCombination(key)) return;
    if (TakeExtensionKey(key.extended, key.code, e.shift, DescribeEditorKey)) return;
    if (key.extended) {
        HandleExtendedKey(e, key.code);
    } else {
        HandleOrdinaryKey(e, key.code);
    }
}

void FinishEditing(LineEditor& e) {
    MoveCursor(e.column, e.row);
    WritePositions(e, 1, e.width, false);
    MoveCursor(e.column, e.row);
}

void WriteBlanks(int count) {
    const std::string blanks(static_cast<std::size_t>(std::max(count, 0)), ' ');
    WriteToScreen(reinterpret_cast<const std::uint8_t*>(blanks.data()),
                  static_cast<std::uint16_t>(blanks.size()));
}

}  // namespace

LineEditor& TheLineEditor() {
    static LineEditor editor;
    return editor;
}

std::uint8_t CharAt(const LineEditor& e, int position) {
    if (position < 1 || position > e.length) return ' ';
    return static_cast<std::uint8_t>(e.line[static_cast<std::size_t>(position - 1)]);
}

int AfterLastNonBlank(const LineEditor& e) {
    const std::size_t last = e.line.find_last_not_of(' ');
    return last == std::string::npos ? 1 : static_cast<int>(last) + 2;
}

std::string LineWithoutTrailingBlanks(const LineEditor& e) {
    return e.line.substr(0, static_cast<std::size_t>(AfterLastNonBlank(e) - 1));
}

bool SelectionSet(const LineEditor& e) {
    return e.anchor != 0 && e.end != 0;
}

void ShowPositions(LineEditor& e) {
    MoveCursor(e.column, e.row);
    WritePositions(e, e.first, e.width, false);
}

// Scrolls the shown part so that the cursor stays visible, then shows it with the mark.
void ShowLine(LineEditor& e) {
    if (e.cursor < e.first) e.first = e.cursor;
    if (e.first + e.width < e.cursor) e.first = e.cursor - e.width;
    MoveCursor(e.column, e.row);
    WritePositions(e, e.first, e.width, true);
    ClearToLineEnd();
    MoveCursor(e.column + e.cursor - e.first, e.row);
}

std::uint8_t EditSpokenLine(std::string& text, int column, int row, int maxLength) {
    ConsoleOutput().flush();  // what the program wrote before the field is shown first
    LineEditor& e = TheLineEditor();
    StartEditing(e, text, column, row, maxLength);
    braille::FollowField(&e.line, &e.cursor, e.row, e.column);
    while (!e.ended) {
        ShowLine(e);
        HandleNextKey(e);
        e.firstKey = false;
    }
    braille::EndField();
    FinishEditing(e);
    text = LineWithoutTrailingBlanks(e);
    return e.resultKey;
}

void ReadSpokenLine(std::string& text) {
    ConsoleOutput().flush();
    text.clear();
    const int column = CursorColumn();
    const int row = CursorRow();
    if (EditSpokenLine(text, column, row, kReadLineLength) == kEscape) {
        // Only the shown cells: more blanks would run on into the rows below.
        WriteBlanks(std::min(static_cast<int>(text.size()), TheLineEditor().width));
        text.clear();
    }
    ConsoleOutput() << '\n';
    ConsoleOutput().flush();
}
