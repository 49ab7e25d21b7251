// The Braille display: what it follows (the field, the review position or the console's
// cursor), the window it shows, its keys, and the unit start that hooks it into the console's
// message pump.
#include "braille/braille_display.h"

#include <algorithm>

#include "braille/braille_state.h"
#include "crt/crt.h"
#include "platform/os/clock.h"
#include "platform/os/process.h"
#include "platform/window/window.h"
#include "text/ansi_text.h"

namespace braille {
namespace {

namespace link = plat::braille;

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr std::uint8_t kUpCode = 72, kDownCode = 80;  // review's row keys, after a 0
// The display's keys are looked for at most this often from the pump, which busy loops call
// many times a millisecond.
constexpr std::uint64_t kKeyPollInterval = 5;
constexpr std::uint64_t kRewriteInterval = 1000;

bool ReviewActive(const BrailleDisplay& d) {
    return d.reviewRow != nullptr && d.reviewColumn != nullptr;
}

bool FieldActive(const BrailleDisplay& d) {
    return d.fieldLine != nullptr && d.fieldCursor != nullptr;
}

std::string RowText(int row) {
    std::string text(kColumns, ' ');
    for (int column = 1; column <= kColumns; ++column) {
        text[static_cast<std::size_t>(column - 1)] = static_cast<char>(ScreenCharAt(column, row));
    }
    return text;
}

// The question before the field, as the row shows it: the field's line on the display starts
// with it, so that panning back from the field tells what is asked.
int PromptLength(const BrailleDisplay& d) {
    return std::clamp(d.fieldColumn - 1, 0, kColumns - 1);
}

std::string FieldWithPrompt(const BrailleDisplay& d) {
    return RowText(d.fieldRow).substr(0, static_cast<std::size_t>(PromptLength(d))) + *d.fieldLine;
}

// Review and the editor may hold a position beyond the screen for a moment (before the
// correction that beeps); the display shows the nearest cell.
Followed CurrentFocus(const BrailleDisplay& d) {
    if (ReviewActive(d)) {
        return {false, std::clamp(*d.reviewRow, 1, kRows),
                std::clamp(*d.reviewColumn, 1, kColumns)};
    }
    if (FieldActive(d)) return {true, d.fieldRow, PromptLength(d) + *d.fieldCursor};
    return {false, std::clamp(CursorRow(), 1, kRows), std::clamp(CursorColumn(), 1, kColumns)};
}

View NaturalView(const Followed& f, int width) {
    View view;
    view.onField = f.field;
    view.place = {f.field ? 1 : f.row, WindowStartFor(f.cursor, width)};
    return view;
}

// The line the view is on, with the cursor when it is the followed one.
Line ViewedLine(const BrailleDisplay& d, const Followed& f) {
    if (d.view.onField) return {FieldWithPrompt(d), PromptLength(d) + *d.fieldCursor};
    const int row = d.view.place.row;
    return {RowText(row), !f.field && f.row == row ? f.cursor : 0};
}

int ViewedLength(const BrailleDisplay& d) {
    return d.view.onField ? PromptLength(d) + static_cast<int>(d.fieldLine->size()) : kColumns;
}

// The window follows the focus until the user moves it; a move of the focus brings it back.
void FollowFocus(BrailleDisplay& d, int width) {
    const Followed f = CurrentFocus(d);
    const bool fieldGone = d.view.onField && !FieldActive(d);
    if (d.panned && f == d.followed && !fieldGone) return;
    d.panned = false;
    d.followed = f;
    d.view = NaturalView(f, width);
}

void Pan(BrailleDisplay& d, bool right, int width) {
    if (PanNotice(d, right, width)) return;
    View moved = d.view;
    const bool done = right
                          ? PanRight(moved.place, ViewedLength(d), moved.onField ? 1 : kRows, width)
                          : PanLeft(moved.place, ViewedLength(d), width);
    if (!done) {
        plat::MessageBeep();
        return;
    }
    d.view = moved;
    d.panned = true;
}

void QueueExtendedCode(std::uint8_t code) {
    const std::uint8_t codes[2] = {0, code};
    QueueKeyCodes(codes, 2);
}

// Outside review the line keys move the window over the screen's rows (from the field, to the
// rows around it); the program goes on as it was.
void MoveRow(BrailleDisplay& d, int step) {
    if (ReviewActive(d)) {
        QueueExtendedCode(step < 0 ? kUpCode : kDownCode);
        return;
    }
    const int from = d.view.onField ? d.fieldRow : d.view.place.row;
    const int row = from + step;
    if (row < 1 || row > kRows) {
        plat::MessageBeep();
        return;
    }
    d.view = {false, {row, 1}};
    d.panned = true;
}

void Route(BrailleDisplay& d, int cell) {
    const int position = d.view.place.start + cell;
    if (d.view.onField && FieldActive(d)) {
        // A routing key over the prompt goes to the field's start.
        const int last = static_cast<int>(d.fieldLine->size()) + 1;
        d.routeRow = 0;
        d.routePosition = std::clamp(position - PromptLength(d), 1, last);
    } else if (!d.view.onField && ReviewActive(d)) {
        d.routeRow = d.view.place.row;
        d.routePosition = std::clamp(position, 1, kColumns);
    } else {
        return;  // nothing to move: the program is not asking anything
    }
    d.routePending = true;
    QueueExtendedCode(kBrailleRouteCode);
}

// Key help: what the display's own keys do. Its Braille keys type as the keyboard does, and the
// place that reads them describes what they type.
const char* KeyDescription(link::DisplayKey::Kind kind) {
    using Kind = link::DisplayKey::Kind;
    switch (kind) {
        case Kind::Route:
            return "tecla de toque leva o cursor ou a revis\xE3o para aquela cela";
        case Kind::PanLeft:
            return "desloca a linha braille para a esquerda";
        case Kind::PanRight:
            return "desloca a linha braille para a direita";
        case Kind::LineUp:
            return "mostra a linha de cima";
        case Kind::LineDown:
            return "mostra a linha de baixo";
        default:
            return nullptr;
    }
}

// A character typed on the display's keyboard goes through the chord keyboard when its dots are
// the chord of that very character, so that the number and capital signs work as on the
// keyboard; any other character (a digit of an eight-dot table, a sign the chords lack) is typed
// as itself. Nothing typed is lost.
void TypeCharacter(const link::DisplayKey& key) {
    constexpr int kDot7 = 64, kDot8 = 128, kSpaceBar = 256;
    auto c = static_cast<std::uint8_t>(key.value);
    if (key.capital) c = ptbr::AnsiUpper(c);
    if (c == ' ') {
        TypeBrailleChord(kSpaceBar);  // ends the number and capital signs, as the space bar does
        return;
    }
    const int six = key.dots & 63;
    const bool chord = c > ' ' && key.dots >= 0 && six != 0 && !(key.dots & kDot8) &&
                       PlainChordCharacter(six) == ptbr::AnsiLower(c);
    if (!chord) {
        QueueKeyCodes(&c, 1);
        return;
    }
    TypeBrailleChord(six | (ptbr::AnsiUpper(c) == c && ptbr::AnsiLower(c) != c ? kDot7 : 0));
}

void HandleKey(BrailleDisplay& d, const link::DisplayKey& key, int width) {
    using Kind = link::DisplayKey::Kind;
    if (KeysDescribed() && KeyDescription(key.kind) != nullptr) {
        SayAtNextKeyWait(KeyDescription(key.kind));
        return;
    }
    if (key.kind != Kind::PanLeft && key.kind != Kind::PanRight) DismissNotice(d);
    switch (key.kind) {
        case Kind::Route:
            Route(d, key.value);
            break;
        case Kind::PanLeft:
        case Kind::PanRight:
            Pan(d, key.kind == Kind::PanRight, width);
            break;
        case Kind::LineUp:
        case Kind::LineDown:
            MoveRow(d, key.kind == Kind::LineUp ? -1 : 1);
            break;
        case Kind::Dots:
            TypeBrailleChord(key.value);
            break;
        case Kind::Character:
            TypeCharacter(key);
            break;
        case Kind::Other:
            break;
    }
}

void TakeKeys(BrailleDisplay& d, int width) {
    const std::uint64_t now = plat::TickCount();
    if (now < d.nextKeyPoll) {
        // The watcher may have woken the program for a key just now: it wakes it only once
        // until the keys are read, so the read must not wait for the next second's look.
        plat::WakeAt(d.nextKeyPoll);
        return;
    }
    d.nextKeyPoll = now + kKeyPollInterval;
    link::DisplayKey key;
    while (link::ReadDisplayKey(key)) {
        FollowFocus(d, width);
        HandleKey(d, key, width);
    }
}

// Runs at the end of every message pump.
void OnPump() {
    BrailleDisplay& d = TheDisplay();
    if (d.inHook) return;
    d.inHook = true;
    if (KeepConnection(d)) {
        TakeKeys(d, link::DisplayWidth());
        RefreshDisplay(d);
    }
    ScheduleNextLook(d);
    d.inHook = false;
}

void OnProcessEnd(int) {
    link::Disconnect();
}

}  // namespace

// Lives as long as the process, like the console whose pump calls it.
BrailleDisplay& TheDisplay() {
    static BrailleDisplay* display = new BrailleDisplay;
    return *display;
}

void RefreshDisplay(BrailleDisplay& d) {
    const int width = link::DisplayWidth();
    if (width <= 0) return;
    FollowFocus(d, width);
    Window window = CellsOf(ViewedLine(d, d.followed), d.view.place.start, width);
    const Window notice = NoticeWindow(d, window, width);
    if (!notice.cells.empty()) window = notice;
    const bool lowered = CursorLoweredNow(d, window);
    const std::uint64_t now = plat::TickCount();
    // BRLTTY does not redraw a client's cells when its own menu or another client gives the
    // display back, nor says when that happens: the same cells go again once a second.
    if (width == d.writtenWidth && window.cells == d.written.cells &&
        window.cursorCell == d.written.cursorCell && lowered == d.writtenLowered &&
        now < d.nextRewrite) {
        return;
    }
    if (!link::WriteCells(window.cells, window.cursorCell, d.cursorShape.dots, lowered)) return;
    d.written = window;
    d.writtenWidth = width;
    d.writtenLowered = lowered;
    d.nextRewrite = now + kRewriteInterval;
}

void ForgetWritten(BrailleDisplay& d) {
    d.writtenWidth = -1;
    d.panned = false;
}

void FollowField(const std::string* line, const int* cursor, int row, int column) {
    BrailleDisplay& d = TheDisplay();
    d.fieldLine = line;
    d.fieldCursor = cursor;
    d.fieldRow = std::clamp(row, 1, kRows);
    d.fieldColumn = std::clamp(column, 1, kColumns);
}

void EndField() {
    FollowField(nullptr, nullptr, 1, 1);
    TheDisplay().routePending = false;
}

void FollowReview(const int* row, const int* column) {
    BrailleDisplay& d = TheDisplay();
    d.reviewRow = row;
    d.reviewColumn = column;
}

void EndReview() {
    FollowReview(nullptr, nullptr);
    TheDisplay().routePending = false;
}

bool TakeRoutedPosition(int& row, int& position) {
    BrailleDisplay& d = TheDisplay();
    if (!d.routePending) return false;
    d.routePending = false;
    row = d.routeRow;
    position = d.routePosition;
    return true;
}

void StartBrailleUnit() {
    BrailleDisplay& d = TheDisplay();
    d = BrailleDisplay{};
    ReadBrailleSettings(d);
    d.started = true;
    DisplayHooks hooks;
    hooks.pump = OnPump;
    hooks.toggle = ToggleDisplay;
    hooks.notice = FlashNotice;
    SetDisplayHooks(hooks);
    plat::AddExitHook(OnProcessEnd);
}

}  // namespace braille
