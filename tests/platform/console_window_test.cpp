// The console's window on the headless display: default cells that fit the work area, a resize
// that rescales the cells, the magnifier with the caret and with text written while it shows,
// the caption, and focus changes from the desktop.
#include <gtest/gtest.h>

#include "platform/headless/headless.h"
#include "platform/window/input.h"
#include "platform/window/window_internal.h"
#include "tests/crt/console_fixture.h"

namespace {

class ConsoleWindowTest : public ConsoleTest {
protected:
    void TearDown() override {
        ConsoleWindow& con = TheConsole();
        con.waiting = false;
        RemoveCaretForTest();
        WriteIni("");
    }
    static void RemoveCaretForTest() { HideInputCaret(); }
    static plat::headless::DrawnCell Cell(int column, int row) {
        const ConsoleWindow& con = TheConsole();
        return plat::headless::CellAt(ConsoleWindowHandle(), (column - 1) * con.cellWidth,
                                      (row - 1) * con.cellHeight);
    }
};

// The headless work area is 1024 x 734 with 4-pixel frames and a 20-pixel caption: 13-pixel
// columns would need 1048 pixels, so the default is 12; a size the user set is kept.
TEST_F(ConsoleWindowTest, DefaultCellsFitTheWorkArea) {
    struct Case {
        const char* ini;
        int width, height;
    };
    for (const Case& c :
         {Case{"", 12, 28}, Case{"[VIDEO]\nLARGURALETRA=13\nALTURALETRA=30\n", 13, 30},
          Case{"[VIDEO]\nLARGURALETRA=\n", 12, 28}}) {
        WriteIni(c.ini);
        const WindowSettings s = ReadWindowSettings();
        EXPECT_EQ(s.fontWidth, c.width) << c.ini;
        EXPECT_EQ(s.fontHeight, c.height) << c.ini;
    }
}

TEST_F(ConsoleWindowTest, ResizeRescalesTheCellsAndRepaints) {
    ConsoleWindow& con = TheConsole();
    const int width = con.cellWidth, height = con.cellHeight;
    const std::uint8_t text[] = "abc";
    WriteToScreen(text, 3);
    plat::internal::WindowResized(ConsoleWindowHandle(), 80 * 20 + 7, 25 * 40 + 3);
    PumpMessages();
    EXPECT_EQ(con.cellWidth, 20);
    EXPECT_EQ(con.cellHeight, 40);
    EXPECT_EQ(Cell(3, 1).byte, 'c');
    EXPECT_TRUE(Cell(3, 1).drawn);
    plat::internal::WindowResized(ConsoleWindowHandle(), 80 * width, 25 * height);
    PumpMessages();
    EXPECT_EQ(con.cellWidth, width);
    EXPECT_EQ(con.cellHeight, height);
}

TEST_F(ConsoleWindowTest, MagnifierHidesTheCaretAndShowsWhatWasWrittenAfterwards) {
    ConsoleWindow& con = TheConsole();
    con.waiting = true;
    con.focused = true;
    RestoreInputCaret();
    ASSERT_TRUE(plat::headless::Caret().visible);
    Post(plat::kMsgRButtonDown, 0);
    PumpMessages();
    EXPECT_TRUE(plat::headless::CaptureHeld());
    EXPECT_EQ(plat::headless::Caret().window, 0) << "the caret stays over the zoomed view";
    const std::uint8_t text[] = "xyz";
    WriteToScreen(text, 3);
    EXPECT_EQ(ScreenCharAt(1, 1), 'x');
    EXPECT_FALSE(Cell(1, 1).drawn && Cell(1, 1).byte == 'x') << "drawn over the zoomed view";
    Post(plat::kMsgRButtonUp, 0);
    PumpMessages();
    EXPECT_FALSE(plat::headless::CaptureHeld());
    EXPECT_EQ(Cell(1, 1).byte, 'x');
    EXPECT_TRUE(plat::headless::Caret().visible);
    EXPECT_EQ(plat::headless::Caret().where.left, 3 * con.cellWidth);
}

TEST_F(ConsoleWindowTest, CaptionNamesTheProgram) {
    EXPECT_EQ(plat::headless::WindowCaption(ConsoleWindowHandle()), "platform_console_window_test");
}

TEST_F(ConsoleWindowTest, FocusChangesReachTheConsole) {
    ConsoleWindow& con = TheConsole();
    con.waiting = true;
    plat::internal::WindowFocusChanged(ConsoleWindowHandle(), false);
    EXPECT_FALSE(con.focused);
    EXPECT_EQ(plat::headless::Caret().window, 0);
    plat::internal::WindowFocusChanged(ConsoleWindowHandle(), true);
    EXPECT_TRUE(con.focused);
    EXPECT_TRUE(plat::headless::Caret().visible);
}

}  // namespace

namespace {

void Press(plat::Key key, bool ctrl, bool shift) {
    plat::Modifiers mods;
    mods.ctrl = ctrl;
    mods.shift = shift;
    for (auto kind : {plat::InputEvent::Kind::KeyDown, plat::InputEvent::Kind::KeyUp}) {
        plat::internal::DeliverInput(plat::KeyEvent(kind, key, 0, mods));
    }
    PumpMessages();
}

// Ctrl+Shift+F11 steps the chord keyboard on as Ctrl+Alt+F11 does, Ctrl+Shift+F12 switches it
// off from any mode; Ctrl+F11 and Ctrl+F12 without Shift are still keys of the queue.
TEST_F(ConsoleWindowTest, SecondPairSwitchesTheChordKeyboard) {
    ConsoleWindow& con = TheConsole();
    Press(plat::kKeyF11, true, true);
    EXPECT_EQ(con.brailleMode, 1);
    Press(plat::kKeyF11, true, true);
    EXPECT_EQ(con.brailleMode, 2);
    Press(plat::kKeyF12, true, true);
    EXPECT_EQ(con.brailleMode, 0);
    EXPECT_EQ(TakeQueuedCodes(), "");
    Press(plat::kKeyF11, true, false);
    Press(plat::kKeyF12, true, false);
    EXPECT_EQ(TakeQueuedCodes(), std::string({0, 104, 0, 105}));
    EXPECT_EQ(con.brailleMode, 0);
}

}  // namespace
