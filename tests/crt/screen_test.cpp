/*
 * Checks what writes do to the 80 by 25 screen and its cursor. It covers wrapping, line feed and
 * scrolling, control bytes, clamping of cursor moves, the colour attribute of new cells, clearing,
 * palette lookup through the colour map, and the buffering of the output stream. Every test starts
 * on the cleared, homed screen that ConsoleTest::SetUp gives. Tests that change the colour map or
 * fixed colours put them back.
 */
#include <cctype>
#include <ostream>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

struct RowText {
    int row;
    std::string text;  // without trailing blanks
};

struct WriteCase {
    const char* name;
    int startColumn, startRow;
    std::string bytes;
    int column, row;  // cursor afterwards
    std::vector<RowText> rows;
};

const std::string kFullRow(80, 'x');

// After a full row the cursor waits at column 81, and the wrap happens only when the next
// printable byte comes, so CR LF there leaves no empty row. In the CR case, abc lands at columns
// 6..8, CR returns to column 1, and xy overwrites columns 1 and 2.
const WriteCase kWriteCases[] = {
    {"full row leaves cursor past the end", 1, 1, kFullRow, 81, 1, {{1, kFullRow}, {2, ""}}},
    {"full row then CR LF has no empty row",
     1,
     1,
     kFullRow + "\r\nz",
     2,
     2,
     {{1, kFullRow}, {2, "z"}}},
    {"full row then a letter wraps first", 1, 1, kFullRow + "y", 2, 2, {{1, kFullRow}, {2, "y"}}},
    {"line feed returns to column 1", 5, 1, "\n", 1, 2, {{1, ""}}},
    {"backspace at column 1 does nothing", 1, 3, "\b", 1, 3, {{3, ""}}},
    {"backspace blanks the cell to the left", 1, 1, "abc\b", 3, 1, {{1, "ab"}}},
    {"backspace never goes up a row", 1, 2, "\b\bq", 2, 2, {{1, ""}, {2, "q"}}},
    {"tab writes nothing", 1, 1, "a\tb", 3, 1, {{1, "ab"}}},
    {"CR inside a write", 6, 1, "abc\rxy", 3, 1, {{1, "xy   abc"}}},
    {"bell and other control bytes are ignored",
     1,
     1,
     std::string("a\a\x01\x0b\x0c\x1b\x1f", 7) + "b",
     3,
     1,
     {{1, "ab"}}},
    {"127 and 255 are printable", 1, 1, "\x7f\xff", 3, 1, {{1, "\x7f\xff"}}},
    {"NUL is ignored", 1, 1, std::string("a\0b", 3), 3, 1, {{1, "ab"}}},
};

class WriteTest : public ConsoleTest, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteTest, CursorAndCells) {
    const WriteCase& c = GetParam();
    MoveCursor(c.startColumn, c.startRow);
    WriteToScreen(reinterpret_cast<const std::uint8_t*>(c.bytes.data()),
                  static_cast<std::uint16_t>(c.bytes.size()));
    EXPECT_EQ(CursorColumn(), c.column);
    EXPECT_EQ(CursorRow(), c.row);
    for (const RowText& r : c.rows) EXPECT_EQ(Row(r.row), r.text) << "row " << r.row;
}

// Test names may hold only letters, digits and underscores, so the spaces in the case names become
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, WriteTest, ::testing::ValuesIn(kWriteCases), [](const auto& info) {
    std::string name = info.param.name;
    for (char& ch : name) {
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    }
    return name;
});

using ScreenTest = ConsoleTest;

// The line feed on row 25 scrolls everything up one row, dropping "first" and moving "2" to row 1.
// The new row is filled with the attribute in force, background 1 over white letters, which is
// 0x1F.
TEST_F(ScreenTest, LineFeedOnLastRowScrollsAndBlanksNewRow) {
    const std::string top = "first";
    WriteToScreen(reinterpret_cast<const std::uint8_t*>(top.data()), 5);
    MoveCursor(1, 2);
    WriteCharToScreen('2');
    SetBackgroundColor(1);
    MoveCursor(1, 25);
    const std::string bottom = "bottom\n";
    WriteToScreen(reinterpret_cast<const std::uint8_t*>(bottom.data()), 7);
    EXPECT_EQ(Row(1), "2");
    EXPECT_EQ(Row(24), "bottom");
    EXPECT_EQ(Row(25), "");
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 25);
    for (int column = 1; column <= 80; ++column) EXPECT_EQ(ScreenAttrAt(column, 25), 0x1F);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(Row(row).find("first"), std::string::npos);
}

// Each coordinate is clamped on its own to 1..80 and 1..25. Column 81 is reached only by writing.
TEST_F(ScreenTest, MoveCursorClamps) {
    struct Case {
        int column, row, expectColumn, expectRow;
    };
    for (const Case c : {Case{0, 0, 1, 1}, Case{200, 200, 80, 25}, Case{-5, 3, 1, 3},
                         Case{80, 25, 80, 25}, Case{81, 26, 80, 25}}) {
        MoveCursor(c.column, c.row);
        EXPECT_EQ(CursorColumn(), c.expectColumn) << c.column;
        EXPECT_EQ(CursorRow(), c.expectRow) << c.row;
    }
}

// The default attribute is 0x0F. Background 1 goes into the high nibble, giving 0x1F (31), and
// applies only to cells written afterwards.
TEST_F(ScreenTest, BackgroundColourChangesOnlyLaterCells) {
    WriteCharToScreen('a');
    SetBackgroundColor(1);
    WriteCharToScreen('b');
    EXPECT_EQ(ScreenAttrAt(1, 1), 0x0F);
    EXPECT_EQ(ScreenAttrAt(2, 1), 31);
    SetBackgroundColor(0);
}

TEST_F(ScreenTest, FixedColoursIgnoreBackgroundChanges) {
    TheConsole().fixedColours = true;
    SetBackgroundColor(4);
    WriteCharToScreen('a');
    TheConsole().fixedColours = false;
    EXPECT_EQ(ScreenAttrAt(1, 1), 0x0F);
}

// Clears from the cursor column to column 80 on the cursor's row without moving the cursor. When
// the cursor waits at 81 after column 80 is written, nothing is cleared and the next row is left
// alone.
TEST_F(ScreenTest, ClearToLineEnd) {
    const std::string text = "abcdefgh";
    WriteToScreen(reinterpret_cast<const std::uint8_t*>(text.data()), 8);
    MoveCursor(5, 1);
    ClearToLineEnd();
    EXPECT_EQ(Row(1), "abcd");
    EXPECT_EQ(CursorColumn(), 5);

    MoveCursor(1, 2);
    WriteToScreen(reinterpret_cast<const std::uint8_t*>(kFullRow.data()), 80);
    MoveCursor(1, 3);
    WriteCharToScreen('n');
    MoveCursor(80, 2);
    WriteCharToScreen('x');
    ASSERT_EQ(CursorColumn(), 81);
    ClearToLineEnd();
    EXPECT_EQ(Row(2), kFullRow);
    EXPECT_EQ(Row(3), "n");
}

TEST_F(ScreenTest, ClearScreenBlanksAndHomes) {
    WriteToScreen(reinterpret_cast<const std::uint8_t*>("abc\ndef"), 7);
    ClearScreen();
    EXPECT_EQ(Row(1), "");
    EXPECT_EQ(Row(2), "");
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 1);
}

// colourMap turns a colour code into a palette index. Indexes of 16 and up give black, and code 5,
// still mapped to itself, shows palette entry 5.
TEST_F(ScreenTest, ColourCodesMappedToSixteenOrMoreAreBlack) {
    ConsoleWindow& con = TheConsole();
    const auto saved = con.colourMap;
    con.colourMap[1] = 4;
    con.colourMap[2] = 16;
    con.colourMap[3] = 200;
    EXPECT_EQ(PaletteColour(1), (plat::Colour{255, 0, 0}));
    EXPECT_EQ(PaletteColour(2), (plat::Colour{0, 0, 0}));
    EXPECT_EQ(PaletteColour(3), (plat::Colour{0, 0, 0}));
    EXPECT_EQ(PaletteColour(5), (plat::Colour{142, 0, 142}));
    con.colourMap = saved;
}

// Partial text stays buffered until a flush, while a newline sends the line out at once and moves
// the cursor to row 2.
TEST_F(ScreenTest, OutputStreamShowsLinesAtOnceAndHoldsPartialText) {
    ConsoleOutput() << "abc";
    EXPECT_EQ(Row(1), "");
    ConsoleOutput() << std::flush;
    EXPECT_EQ(Row(1), "abc");
    ConsoleOutput() << "line\n";
    EXPECT_EQ(Row(1), "abcline");
    EXPECT_EQ(CursorRow(), 2);
}

// Of the 200 bytes, the first full 128 are shown: 80 on row 1 and 48 on row 2. The other 72 wait
// for the flush, which adds 32 to row 2 and puts 40 on row 3.
TEST_F(ScreenTest, OutputStreamShowsEachFull128Bytes) {
    ConsoleOutput() << std::string(200, 'k');
    EXPECT_EQ(Row(1), std::string(80, 'k'));
    EXPECT_EQ(Row(2), std::string(48, 'k'));
    ConsoleOutput() << std::flush;
    EXPECT_EQ(Row(2), std::string(80, 'k'));
    EXPECT_EQ(Row(3), std::string(40, 'k'));
}

}  // namespace
