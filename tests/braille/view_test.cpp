// What a Braille display shows of a line: the window that holds the cursor, the cursor's cell,
// the bytes made fit for a display, and panning over rows.
#include <gtest/gtest.h>

#include <string>

#include "braille/braille_view.h"

namespace {

using braille::CellsOf;
using braille::Line;
using braille::Place;
using braille::WindowStartFor;

TEST(BrailleView, WindowsLieAWidthApartAndHoldTheCursor) {
    struct Case {
        int cursor, width, start;
    };
    const Case cases[] = {
        {1, 40, 1},   {40, 40, 1}, {41, 40, 41},   {80, 40, 41},  // the last cell of a row
        {81, 40, 81}, {0, 40, 1},  {256, 20, 241}, {7, 0, 1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WindowStartFor(c.cursor, c.width), c.start) << c.cursor << " at " << c.width;
    }
}

TEST(BrailleView, CursorOnTheLastCellOfTheWindow) {
    const Line line{std::string(80, 'x'), 80};
    const braille::Window w = CellsOf(line, WindowStartFor(80, 40), 40);
    EXPECT_EQ(w.cells, std::string(40, 'x'));
    EXPECT_EQ(w.cursorCell, 39);
}

TEST(BrailleView, FieldWiderThanTheDisplay) {
    // A field of 255 positions with text up to 45, the cursor just after it.
    std::string text = "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGHI";
    text.resize(255, ' ');
    const Line line{text, 46};
    const braille::Window w = CellsOf(line, WindowStartFor(46, 20), 20);
    EXPECT_EQ(w.cells, "EFGHI               ");
    EXPECT_EQ(w.cursorCell, 5);
    // The cursor past the field's last position shows on a cell of blanks.
    const braille::Window end = CellsOf(Line{text, 256}, WindowStartFor(256, 20), 20);
    EXPECT_EQ(end.cells, std::string(20, ' '));
    EXPECT_EQ(end.cursorCell, 15);
    // A window that does not hold the cursor shows none.
    EXPECT_EQ(CellsOf(line, 1, 20).cursorCell, -1);
}

TEST(BrailleView, AccentedLettersAreKeptAndControlsBecomeBlanks) {
    const Line line{"a\xe7\xe3o\x07\x1b\x7f\x81\x80\xc9", 0};
    const braille::Window w = CellsOf(line, 1, 12);
    EXPECT_EQ(w.cells, "a\xe7\xe3o    \x80\xc9  ");  // the euro sign is a character
    EXPECT_EQ(w.cursorCell, -1);
}

TEST(BrailleView, PanningMovesAlongTheRowAndOnToTheNext) {
    Place p{3, 1};
    ASSERT_TRUE(braille::PanRight(p, 80, 25, 40));
    EXPECT_EQ(p, (Place{3, 41}));
    ASSERT_TRUE(braille::PanRight(p, 80, 25, 40));
    EXPECT_EQ(p, (Place{4, 1}));
    ASSERT_TRUE(braille::PanLeft(p, 80, 40));
    EXPECT_EQ(p, (Place{3, 41}));
    // A width that does not divide the row: the last window starts where paging puts it.
    Place q{5, 1};
    ASSERT_TRUE(braille::PanLeft(q, 80, 32));
    EXPECT_EQ(q, (Place{4, 65}));
    ASSERT_TRUE(braille::PanRight(q, 80, 25, 32));
    EXPECT_EQ(q, (Place{5, 1}));
}

TEST(BrailleView, PanningStopsAtTheEnds) {
    Place first{1, 1};
    EXPECT_FALSE(braille::PanLeft(first, 80, 40));
    EXPECT_EQ(first, (Place{1, 1}));
    Place last{25, 41};
    EXPECT_FALSE(braille::PanRight(last, 80, 25, 40));
    EXPECT_EQ(last, (Place{25, 41}));
    Place field{1, 1};  // a field is one line: its end is the end
    ASSERT_TRUE(braille::PanRight(field, 30, 1, 20));
    EXPECT_FALSE(braille::PanRight(field, 30, 1, 20));
    EXPECT_EQ(field, (Place{1, 21}));
}

}  // namespace
