// What a Braille display shows of a line of text: the window of the display's width that holds
// the cursor, the cells made fit for a display, and the moves of panning over rows. Pure
// functions, apart from everything else.
#pragma once
#include <cstdint>
#include <string>

namespace braille {

// A line the display may show: a screen row or the line editor's field (Windows-1252 bytes) and
// the cursor's position in it, from 1 (size + 1 is just after the last byte; 0: no cursor).
struct Line {
    std::string text;
    int cursor = 0;
};

// What goes to the display: exactly `width` cells and the cell the cursor is on (from 0; -1
// when the cursor is outside the window or there is none).
struct Window {
    std::string cells;
    int cursorCell = -1;
};

// Where a window starts: a row (or the field) and its first position, from 1.
struct Place {
    int row = 1;
    int start = 1;
    bool operator==(const Place&) const = default;
};

// A byte a display can show: control bytes and the bytes Windows-1252 leaves undefined become
// blanks.
std::uint8_t DisplayableByte(std::uint8_t byte);

// The first position of the window that holds `cursor`: windows lie a display's width apart
// from position 1, so the text does not shift under the reader's fingers at every step.
int WindowStartFor(int cursor, int width);

// The window of `width` cells from `start`; positions beyond the text are blanks.
Window CellsOf(const Line& line, int start, int width);

// Panning by a display's width along rows of `length` positions: on to the next row's start at
// the end of a row, back to the previous row's last window at the start of one. `rows` rows
// (1 for the field). False, with the place unchanged, at the very end or start.
bool PanRight(Place& place, int length, int rows, int width);
bool PanLeft(Place& place, int length, int width);

}  // namespace braille
