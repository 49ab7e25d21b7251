// kelmar-demo in a real window on an X display (Xvfb at 1024 x 768, no window manager), its keys
// typed by xdotool through the server's default keyboard map: the key codes, the chord keyboard
// switched by the pair no desktop takes, and a screenshot that shows column 80.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/platform/servers.h"
// After the test headers: Xlib's macros (None, Bool) would break them.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

using servers::Quote;

class SdlDisplayTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!servers::Have("xdotool")) GTEST_SKIP() << "xdotool is not installed";
        std::string why;
        if (!display_.Start(why)) GTEST_SKIP() << why;
    }

    // kelmar-demo, or another program of the build with the shipped configuration (its standard
    // output kept in "out.txt").
    void StartDemo(const std::string& program = "kelmar-demo") {
        const char* bin = std::getenv("KELMAR_BIN_DIR");
        const char* share = std::getenv("KELMAR_SHARE_DIR");
        program_ = program;
        const std::string windir =
            program == "kelmar-demo" ? folder_.path().string() : std::string(share ? share : ".");
        demo_ = servers::Process(
            "env DISPLAY=" + display_.name() + " KELMAR_BACKEND=sdl SDL_AUDIODRIVER=dummy" +
            " KELMAR_WINDIR=" + Quote(windir) +
            " KELMAR_SCREEN_DUMP=" + Quote(folder_ / "screen.txt") + " " +
            Quote(std::string(bin ? bin : ".") + "/" + program) + " >" +
            Quote(folder_ / "out.txt") + " 2>" + Quote(folder_ / "errors.txt"));
        // Keys go to the window with the input focus: wait until the console's has it. Its window
        // is found by its caption (an empty name would also match the root window, and keys
        // sent there are lost). With no window manager the program takes the focus itself when
        // its window is mapped; the map can come after that request, so it is given once more.
        ASSERT_TRUE(servers::WaitFor(
            [this] {
                const std::string window = ConsoleWindow();
                if (window.empty()) return false;
                if (Xdotool("getwindowfocus") == window + "\n") return true;
                Xdotool("windowfocus " + window);
                return false;
            },
            servers::kPatienceMs))
            << "no window appeared and took the focus; the program "
            << (demo_.Running() ? "runs" : "has ended")
            << ", saying: " << servers::Output("cat " + Quote(folder_ / "errors.txt"));
        // The window has the focus before the program first looks at its events; a key typed
        // in between can be lost by the input method that SDL starts.
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
    }

    // The id of the console's window, named after the program; empty while there is none.
    std::string ConsoleWindow() {
        const std::string found = Xdotool("search --onlyvisible --name '^" + program_ + "$'");
        return found.substr(0, found.find('\n'));
    }

    std::string Xdotool(const std::string& args) {
        return servers::Output("DISPLAY=" + display_.name() + " xdotool " + args + " 2>/dev/null");
    }

    // Sends keys, one after the other, as a typist would.
    void Keys(const std::string& keys) { Xdotool("key --delay 40 " + keys); }

    std::string FirstDumpedRow() {
        EXPECT_TRUE(servers::WaitFor([this] { return !demo_.Running(); }, servers::kPatienceMs));
        std::ifstream in(folder_ / "screen.txt");
        std::string row;
        std::getline(in, row);
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }

    servers::Display display_;
    servers::Folder folder_{"display"};
    servers::Process demo_;
    std::string program_;
};

TEST_F(SdlDisplayTest, KeysGiveThePcCodes) {
    StartDemo();
    Keys("F1 ctrl+F1 shift+Insert alt+Left ctrl+alt+a ctrl+Return aacute shift+Tab Escape");
    EXPECT_EQ(FirstDumpedRow(), "0 59 0 94 0 254 0 75 0 30 10 225 0 15 27");
}

// A burst typed faster than the program reads, longer than the console's key queue (64 codes),
// arrives whole and in order: the window backend holds what does not fit until codes are read.
TEST_F(SdlDisplayTest, BurstLongerThanTheKeyQueueArrivesWhole) {
    StartDemo();
    Xdotool("type --delay 0 " + Quote(std::string(200, 'a')));
    Keys("Escape");
    ASSERT_TRUE(servers::WaitFor([this] { return !demo_.Running(); }, 60000));
    std::ifstream in(folder_ / "screen.txt");
    std::string screen, row;
    while (std::getline(in, row) && row.rfind("cursor ", 0) != 0) screen += row;
    std::size_t typed = 0;
    for (std::size_t at = screen.find("97 "); at != std::string::npos;
         at = screen.find("97 ", at + 1)) {
        ++typed;
    }
    EXPECT_EQ(typed, 200u) << screen;
    EXPECT_NE(screen.find("97 27"), std::string::npos) << screen;
}

// Ctrl+Shift+F11 switches the chord keyboard on: F and D held together type b; Ctrl+Shift+F12
// switches it off, and x is a letter again. The waits let the mode's tones end.
TEST_F(SdlDisplayTest, ChordKeyboardOnAndOffByTheSecondPair) {
    StartDemo();
    Keys("ctrl+shift+F11");
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    Xdotool("keydown f keydown d keyup f keyup d");
    Keys("ctrl+shift+F12");
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    Keys("x Escape");
    EXPECT_EQ(FirstDumpedRow(), "98 120 27");
}

// The X server's own keyboard map takes Ctrl+Alt+F9 (a switch to text console 9) as it takes
// Ctrl+Alt+F11 and F12: screen review is entered with Ctrl+Shift+F9 there, and its Esc leaves
// the review, not the question. Typed on after it, the answer holds both halves.
TEST_F(SdlDisplayTest, ScreenReviewByTheKeyDesktopsLeaveAlone) {
    StartDemo("kelmar-readline");
    Keys("a b ctrl+shift+F9");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keys("Home Escape");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Keys("c Return");
    EXPECT_TRUE(servers::WaitFor([this] { return !demo_.Running(); }, servers::kPatienceMs));
    EXPECT_EQ(servers::Output("cat " + Quote(folder_ / "out.txt")), "abc\n")
        << servers::Output("cat " + Quote(folder_ / "errors.txt"));
}

// Bright pixels in a rectangle of the root window.
int BrightPixels(const std::string& display, int left, int top, int width, int height) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) return -1;
    XImage* image = XGetImage(x, DefaultRootWindow(x), left, top, static_cast<unsigned>(width),
                              static_cast<unsigned>(height), AllPlanes, ZPixmap);
    int bright = 0;
    for (int y = 0; image && y < height; ++y) {
        for (int i = 0; i < width; ++i) {
            const unsigned long p = XGetPixel(image, i, y);
            bright += ((p >> 16) & 0xFF) > 128 && ((p >> 8) & 0xFF) > 128 && (p & 0xFF) > 128;
        }
    }
    if (image) XDestroyImage(image);
    XCloseDisplay(x);
    return image ? bright : -1;
}

// On a 1024-pixel screen the cells are 12 pixels wide (13 would put column 80 beyond the right
// edge). A line whose 80th character is a digit shows it in the screenshot.
TEST_F(SdlDisplayTest, ColumnEightyIsOnTheScreen) {
    StartDemo();
    std::string keys;
    for (int i = 0; i < 18; ++i) keys += "x ";
    Keys(keys + "a a x");  // "120 " 18 times, "97 " twice, "120": column 80 holds the 2
    constexpr int kCell = 12;
    EXPECT_TRUE(servers::WaitFor(
        [this] { return BrightPixels(display_.name(), 79 * kCell, 0, kCell, 28) > 10; },
        servers::kPatienceMs));
    EXPECT_EQ(BrightPixels(display_.name(), 80 * kCell, 0, 1024 - 80 * kCell, 28), 0);
    // A smaller window rescales the cells to 8 x 19 pixels (the whole window is painted anew):
    // column 80 is still shown, at its new place.
    Xdotool("windowsize " + ConsoleWindow() + " 640 480");
    EXPECT_TRUE(
        servers::WaitFor([this] { return BrightPixels(display_.name(), 79 * 8, 0, 8, 19) > 5; },
                         servers::kPatienceMs));
    Keys("Escape");
    const std::string row = FirstDumpedRow();
    ASSERT_GE(row.size(), 80u) << row;
    EXPECT_EQ(row[79], '2') << row;
}

}  // namespace
