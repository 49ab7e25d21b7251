// The row-to-cells logic of the Braille display.
#include "braille/braille_view.h"

#include <algorithm>

namespace braille {

std::uint8_t DisplayableByte(std::uint8_t byte) {
    const bool undefined =
        byte == 0x81 || byte == 0x8D || byte == 0x8F || byte == 0x90 || byte == 0x9D;
    // The || terms bind before ?:, so control bytes, 127 and the listed bytes all become a blank,
    // and any other byte passes unchanged.
    return byte < 32 || byte == 127 || undefined ? ' ' : byte;
}

int WindowStartFor(int cursor, int width) {
    if (width <= 0 || cursor <= 1) return 1;
    // Integer division snaps to a multiple of the width: with width 40, cursor 45 gives 44 / 40 *
    // 40 + 1 = 41, while cursor 40 gives 1.
    return (cursor - 1) / width * width + 1;
}

Window CellsOf(const Line& line, int start, int width) {
    Window window;
    const int cells = std::max(width, 0);
    window.cells.assign(static_cast<std::size_t>(cells), ' ');
    const int length = static_cast<int>(line.text.size());
    for (int i = 0; i < cells; ++i) {
        const int position = start + i;
        if (position < 1 || position > length) continue;
        const auto byte =
            static_cast<std::uint8_t>(line.text[static_cast<std::size_t>(position - 1)]);
        window.cells[static_cast<std::size_t>(i)] = static_cast<char>(DisplayableByte(byte));
    }
    if (line.cursor >= start && line.cursor < start + cells)
        window.cursorCell = line.cursor - start;
    return window;
}

bool PanRight(Place& place, int length, int rows, int width) {
    if (width <= 0) return false;
    // With length 80 and width 40, start 41 cannot move on to 81, so the next row is taken from
    // its start.
    if (place.start + width <= length) {
        place.start += width;
        return true;
    }
    if (place.row >= rows) return false;
    place = {place.row + 1, 1};
    return true;
}

bool PanLeft(Place& place, int length, int width) {
    if (width <= 0) return false;
    if (place.start > 1) {
        place.start = std::max(1, place.start - width);
        return true;
    }
    if (place.row <= 1) return false;
    // The previous row's last window starts where its final position falls: length 80 and width 40
    // give 41, and an empty row gives 1.
    place = {place.row - 1, WindowStartFor(std::max(length, 1), width)};
    return true;
}

}  // namespace braille
