// The ways the process ends: hooks in reverse order, a hook that ends the process again, the
// screen and clipboard dumps, main returning; and the virtual clock.
#include "platform/os/process.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/os/clock.h"
#include "platform/window/window.h"
#include "temp_folder.h"

namespace {

// A function-local static, so the fixture and every hook share one path; the fixture sets it
// before forking, and the death-test child inherits it.
std::string& HookLog() {
    static std::string path;
    return path;
}

// The file is opened in append mode on each call, so the order of the hooks' writes is still in
// the file after the child has exited; if the open fails, the text is lost without a report.
void Append(const char* text) {
    std::FILE* f = std::fopen(HookLog().c_str(), "ab");
    if (!f) return;
    std::fputs(text, f);
    std::fclose(f);
}

void HookA(int) {
    Append("A");
}
// It writes "B7" only for status 7, which shows that hooks receive the status given to
// ExitProcess.
void HookB(int code) {
    Append(code == 7 ? "B7" : "B");
}
void HookC(int) {
    Append("C");
}
// It ends the process from inside a hook, to test how a second end is handled while hooks are
// running.
void HookEndingAgain(int) {
    Append("E");
    plat::ExitProcess(9);
}

// Each case runs the end of a process in a death-test child, and afterwards the parent reads the
// files the child left in folder_.
class ProcessEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The child must be a fork of this process, to write into this test's folder.
        GTEST_FLAG_SET(death_test_style, "fast");
        // This is set in the parent before the fork, so the child's hooks write exactly where Read
        // looks.
        HookLog() = (folder_.path() / "hooks.txt").string();
        ::setenv("KELMAR_SCREEN_DUMP", (folder_.path() / "screen.txt").c_str(), 1);
        ::setenv("KELMAR_CLIPBOARD_DUMP", (folder_.path() / "clipboard.txt").c_str(), 1);
    }
    void TearDown() override {
        ::unsetenv("KELMAR_SCREEN_DUMP");
        ::unsetenv("KELMAR_CLIPBOARD_DUMP");
    }
    // It is called only after EXPECT_EXIT returns, when the child is gone and its files are
    // complete.
    std::string Read(const char* name) { return ReadWholeFile((folder_.path() / name).string()); }

    TempFolder folder_;
};

TEST_F(ProcessEndTest, HooksRunLastFirstThenTheStatus) {
    EXPECT_EXIT(
        {
            plat::AddExitHook(HookA);
            plat::AddExitHook(HookB);
            plat::AddExitHook(HookC);
            plat::ExitProcess(7);
        },
        ::testing::ExitedWithCode(7), "");
    // Hooks added as A, B, C ran as C, B, A, each once, and B saw status 7.
    EXPECT_EQ(Read("hooks.txt"), "CB7A");
}

// A hook that ends the process again neither starts the hooks over nor loops: the hooks left
// still run once, and the inner status is the one the process ends with.
TEST_F(ProcessEndTest, HookEndingTheProcessAgain) {
    EXPECT_EXIT(
        {
            plat::AddExitHook(HookA);
            plat::AddExitHook(HookEndingAgain);
            plat::AddExitHook(HookC);
            plat::ExitProcess(0);
        },
        ::testing::ExitedWithCode(9), "");
    // C ran, then E ended the process with 9; neither C nor E ran again, A still ran, and 9 became
    // the exit status.
    EXPECT_EQ(Read("hooks.txt"), "CEA");
    // The screen dump is still written when a hook ends the process a second time.
    EXPECT_FALSE(Read("screen.txt").empty());
}

// Row 0 starts with three bytes and row 24 gets three bytes at offset 77, so they fill columns 78
// to 80; the cursor values are dumped exactly as given.
bool SampleScreen(plat::ScreenSnapshot& out) {
    std::memset(out.chars, ' ', sizeof out.chars);
    std::memcpy(out.chars[0], "Ol\xE1", 3);
    std::memcpy(out.chars[24] + 77, "fim", 3);
    out.cursorColumn = 81;
    out.cursorRow = 25;
    return true;
}

bool NoScreen(plat::ScreenSnapshot&) {
    return false;
}

// One dump line: the text, then the given number of blanks, then a newline; callers choose the
// blanks so that each row fills 80 columns.
std::string Padded(const std::string& utf8, std::size_t blanks) {
    return utf8 + std::string(blanks, ' ') + "\n";
}

TEST_F(ProcessEndTest, ScreenDumpInUtf8WithTheCursor) {
    EXPECT_EXIT(
        {
            plat::SetScreenSnapshotSource(SampleScreen);
            plat::ExitProcess(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Row 1 is three screen cells plus 77 blanks, rows 2 to 24 are blank, and row 25 is 77 blanks
    // followed by "fim".
    std::string expected = Padded("Ol\xC3\xA1", 77);
    for (int row = 2; row <= 24; ++row) expected += Padded("", 80);
    expected += std::string(77, ' ') + "fim\n";
    // The cursor line comes after the 25 rows.
    expected += "cursor 81 25\n";
    EXPECT_EQ(Read("screen.txt"), expected);
}

TEST_F(ProcessEndTest, BlankScreenWhenTheConsoleHasNone) {
    EXPECT_EXIT(
        {
            plat::SetScreenSnapshotSource(NoScreen);
            plat::ExitProcess(255);
        },
        ::testing::ExitedWithCode(255), "");
    std::string expected;
    // If the source reports no screen, the dump is 25 blank rows of 80 and the cursor at 1 1.
    for (int row = 1; row <= 25; ++row) expected += Padded("", 80);
    EXPECT_EQ(Read("screen.txt"), expected + "cursor 1 1\n");
}

TEST_F(ProcessEndTest, ClipboardDumpInUtf8) {
    EXPECT_EXIT(
        {
            plat::SetClipboardText("a\xE7\xE3o");
            plat::ExitProcess(0);
        },
        ::testing::ExitedWithCode(0), "");
    // Each byte of the clipboard text, set one byte per character, comes out in the dump as its
    // UTF-8 encoding.
    EXPECT_EQ(Read("clipboard.txt"), "a\xC3\xA7\xC3\xA3o");
}

// When main simply returns, the hooks and the dumps still happen.
TEST_F(ProcessEndTest, ReturningFromMainStillEndsProperly) {
    // std::exit is used here rather than ExitProcess; after StartPlatform, the hooks and both
    // dumps still happen.
    EXPECT_EXIT(
        {
            plat::StartPlatform();
            plat::AddExitHook(HookA);
            plat::SetClipboardText("x");
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
    EXPECT_EQ(Read("hooks.txt"), "A");
    EXPECT_EQ(Read("clipboard.txt"), "x");
    // A screen dump is written even though no snapshot source was set.
    EXPECT_FALSE(Read("screen.txt").empty());
}

// TickCount follows a virtual clock: Sleep moves it by exactly the given milliseconds, and
// Sleep(0) leaves it unchanged.
TEST(ClockTest, SleepMovesTheVirtualClockExactly) {
    std::uint64_t start = plat::TickCount();
    plat::Sleep(0);
    EXPECT_EQ(plat::TickCount(), start);
    plat::Sleep(1234);
    EXPECT_EQ(plat::TickCount() - start, 1234u);
}

TEST(ClockTest, CalendarIsPlausibleAndMovesWithTheClock) {
    plat::LocalTime before = plat::Now();
    EXPECT_GE(before.year, 2024);
    EXPECT_GE(before.month, 1);
    EXPECT_LE(before.month, 12);
    EXPECT_GE(before.dayOfWeek, 0);
    EXPECT_LE(before.dayOfWeek, 6);
    // Sleeping one hour of virtual time must move Now() forward by 60 minutes.
    plat::Sleep(3600 * 1000);
    plat::LocalTime after = plat::Now();
    int minutesBefore = before.hour * 60 + before.minute;
    int minutesAfter = after.hour * 60 + after.minute;
    // Adding a day's minutes before the modulo keeps the difference positive across midnight:
    // going from 23:30 to 00:30 gives (30 - 1410 + 1440) % 1440 = 60.
    EXPECT_EQ((minutesAfter - minutesBefore + 24 * 60) % (24 * 60), 60);
}

}  // namespace
