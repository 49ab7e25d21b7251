// The character cells of the console: the two planes, writing with the deferred wrap,
// scrolling, drawing runs of equal attribute, and painting.
#include <algorithm>

#include "crt/console.h"
#include "crt/crt.h"
#include "platform/window/window.h"

namespace {

// Sixteen display colours, reached through the console's colour map by PaletteColour. The low four
// bits of an attribute byte pick the text colour and the high four bits pick the background.
constexpr plat::Colour kPalette[16] = {
    {0, 0, 0},       {0, 0, 255},     {0, 255, 0},     {0, 255, 255},
    {255, 0, 0},     {142, 0, 142},   {68, 34, 34},    {192, 192, 192},
    {128, 128, 128}, {128, 128, 255}, {128, 255, 128}, {128, 255, 255},
    {255, 128, 128}, {255, 128, 255}, {255, 255, 0},   {255, 255, 255},
};

// The columns of the cursor row changed by the write in progress, from..to (exclusive).
struct DirtySpan {
    // When a write begins, this starts at the cursor column; backspace and carriage return lower
    // it.
    int from = 0;
    // Raised to one past each printed cell. An empty span (from == to) draws nothing.
    int to = 0;
};

// Cells are stored row-major. With 80 columns, zero-based column 3 of row 2 is index 2*80+3 = 163.
int CellIndex(int column, int row) {
    return row * kScreenColumns + column;
}

// The planes are one flat array, so a count longer than the rest of a row runs on into the next
// rows. Callers keep first+count inside the planes.
void FillCells(int first, int count, std::uint8_t attribute) {
    ConsoleWindow& con = TheConsole();
    for (int i = first; i < first + count; ++i) {
        con.screenChars[i] = ' ';
        con.screenAttrs[i] = attribute;
    }
}

// Invalidates the whole client area without erasing it and asks for an immediate paint, so
// PaintConsole redraws every row from the planes.
void RedrawWholeWindow() {
    ConsoleWindow& con = TheConsole();
    plat::InvalidateRect(con.window, nullptr, false);
    plat::UpdateWindow(con.window);
}

// Moving the pixels is only safe when they are known to be on the screen.
bool CanScrollByCopy() {
    ConsoleWindow& con = TheConsole();
    if (!con.scrollByCopy || plat::ActiveWindow() != con.window) return false;
    const plat::Rect outer = plat::WindowRect(con.window);
    return outer.bottom < plat::SystemMetric(plat::Metric::ScreenHeight) - 32;
}

// Makes the window match a ScrollUp: either move the pixels up one cell height and fill the freed
// bottom row with the current background, or invalidate everything so the planes are repainted.
void ShowScroll() {
    ConsoleWindow& con = TheConsole();
    // While zooming, the window shows the magnified view, so no pixels are moved; the invalidated
    // area is painted after EndZoom repaints the window.
    if (CanScrollByCopy() && !con.zooming) {
        const int width = kScreenColumns * con.cellWidth;
        const plat::Rect below{0, con.cellHeight, width, kScreenRows * con.cellHeight};
        plat::CopyPixels(con.window, below, 0, 0);
        const plat::Rect lastRow{0, (kScreenRows - 1) * con.cellHeight, width,
                                 kScreenRows * con.cellHeight};
        plat::FillRect(con.window, lastRow, PaletteColour(con.currentAttribute >> 4));
    } else {
        plat::InvalidateRect(con.window, nullptr, false);
    }
    plat::UpdateWindow(con.window);
}

// Shifts both planes up one row and blanks the bottom row in the current attribute. The pixels are
// left to ShowScroll.
void ScrollUp() {
    ConsoleWindow& con = TheConsole();
    const int rowCells = kScreenColumns;
    const int moved = (kScreenRows - 1) * rowCells;
    std::copy_n(con.screenChars.begin() + rowCells, moved, con.screenChars.begin());
    std::copy_n(con.screenAttrs.begin() + rowCells, moved, con.screenAttrs.begin());
    FillCells(moved, rowCells, con.currentAttribute);
}

// The row being left has its dirty span drawn first. On the last row the cursor stays put and the
// planes scroll instead.
void NextScreenLine(DirtySpan& span) {
    ConsoleWindow& con = TheConsole();
    DrawRowSpan(con.cursorY, span.from, span.to);
    // On the new row from stays 0 and only to grows, so it is drawn from column 0 to the furthest
    // column written.
    span = DirtySpan{};
    ++con.cursorY;
    if (con.cursorY < kScreenRows) return;
    con.cursorY = kScreenRows - 1;
    ScrollUp();
    ShowScroll();
}

// This is the deferred wrap. After the last column the cursor rests at kScreenColumns, and only
// the next printable byte moves it down. So 80 characters followed by a line feed advance one
// line, not two.
void PutPrintable(std::uint8_t b, DirtySpan& span) {
    ConsoleWindow& con = TheConsole();
    if (con.cursorX == kScreenColumns) {
        con.cursorX = 0;
        NextScreenLine(span);
    }
    const int i = CellIndex(con.cursorX, con.cursorY);
    con.screenChars[i] = b;
    con.screenAttrs[i] = con.currentAttribute;
    ++con.cursorX;
    span.to = std::max(span.to, con.cursorX);
}

// Backspace never crosses to the previous row. It blanks the cell left of the cursor and widens
// the span leftward to include it.
void Backspace(DirtySpan& span) {
    ConsoleWindow& con = TheConsole();
    if (con.cursorX == 0) return;
    --con.cursorX;
    FillCells(CellIndex(con.cursorX, con.cursorY), 1, con.currentAttribute);
    span.from = std::min(span.from, con.cursorX);
}

}  // namespace

// Only the low four bits pick a map entry. A map entry of 16 or more gives black.
plat::Colour PaletteColour(int code) {
    const std::uint8_t index = TheConsole().colourMap[code & 15];
    return index < 16 ? kPalette[index] : plat::Colour{0, 0, 0};
}

void AllocatePlanes() {
    ConsoleWindow& con = TheConsole();
    con.open = true;
    con.planesAllocated = true;
    con.planesEverAllocated = true;
    // planesEverAllocated is set here and is not cleared by ReleasePlanes, unlike planesAllocated.
    FillCells(0, kScreenRows * kScreenColumns, con.currentAttribute);
}

void ReleasePlanes() {
    // Only the flag changes; the cell contents stay as they were.
    TheConsole().planesAllocated = false;
}

// Draws columns [firstColumn, endColumn) as runs of equal attribute, one DrawText call per colour
// pair. Attributes A A B in columns 0..2 give a call for 2 cells, then a call for 1. Rows outside
// the grid are ignored.
void DrawRowSpan(int row, int firstColumn, int endColumn) {
    ConsoleWindow& con = TheConsole();
    if (row < 0 || row >= kScreenRows) return;
    if (con.zooming) return;  // the zoomed view shows; the repaint at its end draws this
    firstColumn = std::max(firstColumn, 0);
    endColumn = std::min(endColumn, kScreenColumns);
    int column = firstColumn;
    while (column < endColumn) {
        const int first = CellIndex(column, row);
        const std::uint8_t attribute = con.screenAttrs[first];
        int runEnd = column + 1;
        while (runEnd < endColumn && con.screenAttrs[CellIndex(runEnd, row)] == attribute) {
            ++runEnd;
        }
        plat::DrawText(con.window, con.font, column * con.cellWidth + con.textOverhang,
                       row * con.cellHeight, &con.screenChars[first],
                       static_cast<std::size_t>(runEnd - column), PaletteColour(attribute & 15),
                       PaletteColour(attribute >> 4));
        column = runEnd;
    }
}

// Turns the invalid rectangle into cell ranges, rounding the end up so partly covered cells are
// drawn. With 8-pixel cells, right = 20 gives endColumn (20+7)/8 = 3.
void PaintConsole(plat::WindowHandle window) {
    ConsoleWindow& con = TheConsole();
    con.painting = true;
    const plat::Rect area = plat::BeginPaint(window);
    // With no planes or with cell sizes still unknown, nothing is drawn and there is no division
    // by zero.
    if (con.planesAllocated && con.cellWidth > 0 && con.cellHeight > 0) {
        const int firstColumn = std::max(0, area.left / con.cellWidth);
        const int endColumn =
            std::min(kScreenColumns, (area.right + con.cellWidth - 1) / con.cellWidth);
        const int firstRow = std::max(0, area.top / con.cellHeight);
        const int endRow =
            std::min(kScreenRows, (area.bottom + con.cellHeight - 1) / con.cellHeight);
        for (int row = firstRow; row < endRow; ++row) DrawRowSpan(row, firstColumn, endColumn);
    }
    plat::EndPaint(window);
    con.painting = false;
}

void ClearScreen() {
    OpenConsoleWindow();
    ConsoleWindow& con = TheConsole();
    if (!con.open) return;  // the program is ending and the window is gone
    FillCells(0, kScreenRows * kScreenColumns, con.currentAttribute);
    con.cursorX = 0;
    con.cursorY = 0;
    RedrawWholeWindow();
}

void ClearToLineEnd() {
    OpenConsoleWindow();
    ConsoleWindow& con = TheConsole();
    if (!con.open) return;  // the program is ending and the window is gone
    // If a deferred wrap left cursorX at kScreenColumns, the count is zero and nothing changes.
    FillCells(CellIndex(con.cursorX, con.cursorY), kScreenColumns - con.cursorX,
              con.currentAttribute);
    DrawRowSpan(con.cursorY, con.cursorX, kScreenColumns);
}

// Takes one-based coordinates and clamps them into the grid, so this also cancels a pending wrap.
// MoveCursor(0, 0) lands in the top-left cell.
void MoveCursor(int column, int row) {
    ConsoleWindow& con = TheConsole();
    con.cursorX = std::clamp(column - 1, 0, kScreenColumns - 1);
    con.cursorY = std::clamp(row - 1, 0, kScreenRows - 1);
}

// During a deferred wrap this reports kScreenColumns + 1.
int CursorColumn() {
    return TheConsole().cursorX + 1;
}
int CursorRow() {
    return TheConsole().cursorY + 1;
}

std::uint8_t CurrentAttribute() {
    return TheConsole().currentAttribute;
}

void SetBackgroundColor(std::uint8_t colour) {
    OpenConsoleWindow();
    ConsoleWindow& con = TheConsole();
    if (!con.open) return;  // the program is ending and the window is gone
    if (con.fixedColours) return;
    // Keeps the text colour in the low nibble and replaces the background. For example, 0x1F with
    // colour 4 becomes 0x4F.
    con.currentAttribute = static_cast<std::uint8_t>((con.currentAttribute & 0x0F) | (colour << 4));
}

// Callers pass 1..80 and 1..25; anything else reads the nearest cell rather than stray memory.
std::uint8_t ScreenCharAt(int column, int row) {
    return TheConsole().screenChars[CellIndex(std::clamp(column - 1, 0, kScreenColumns - 1),
                                              std::clamp(row - 1, 0, kScreenRows - 1))];
}

std::uint8_t ScreenAttrAt(int column, int row) {
    return TheConsole().screenAttrs[CellIndex(std::clamp(column - 1, 0, kScreenColumns - 1),
                                              std::clamp(row - 1, 0, kScreenRows - 1))];
}

// Bytes 32 and above are printed, 7 beeps, 8 backspaces, 10 starts a new line at column 0 and 13
// returns to column 0. Other control bytes are ignored. Changed cells are drawn once per row
// rather than per byte.
void WriteToScreen(const std::uint8_t* bytes, std::uint16_t count) {
    OpenConsoleWindow();
    ConsoleWindow& con = TheConsole();
    if (!con.open) return;  // the program is ending and the window is gone
    DirtySpan span{con.cursorX, con.cursorX};
    for (std::uint16_t n = 0; n < count; ++n) {
        const std::uint8_t b = bytes[n];
        if (b >= 32) {
            PutPrintable(b, span);
        } else if (b == 7) {
            plat::MessageBeep();
        } else if (b == 8) {
            Backspace(span);
        } else if (b == 10) {
            // NextScreenLine runs first so the old row's span is drawn before the column is reset.
            NextScreenLine(span);
            con.cursorX = 0;
        } else if (b == 13) {
            con.cursorX = 0;
            // Text written after a carriage return overwrites from the left, so the span must
            // reach back to column 0.
            span.from = 0;
        }
    }
    DrawRowSpan(con.cursorY, span.from, span.to);
}

void WriteCharToScreen(std::uint8_t byte) {
    WriteToScreen(&byte, 1);
}
