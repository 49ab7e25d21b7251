// The BrlAPI seam's pure parts: the keys of a display as the program reads them, the keys it
// takes from the server (every other one stays the server's), and the program's place among
// the server's ttys.
#include <brlapi.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/braille/brlapi_link.h"
#include "platform/braille/tty_path.h"

namespace {

using plat::braille::DecodeKeyCode;
using plat::braille::DisplayKey;
using Kind = DisplayKey::Kind;

constexpr std::uint64_t kSym = BRLAPI_KEY_TYPE_SYM;
constexpr std::uint64_t kCmd = BRLAPI_KEY_TYPE_CMD;

// What a display's keyboard types arrives whole: the space, capitals and accented capitals in
// both of BrlAPI's forms, the editing keys; control characters never reach the console.
TEST(BrailleLink, TypedKeysDecodeToWhatWasTyped) {
    struct Case {
        std::uint64_t code;
        bool taken;
        int byte;
        bool capital;
    };
    const Case cases[] = {
        {kSym | 0x20, true, ' ', false},
        {kSym | BRLAPI_KEY_SYM_UNICODE | 0x20, true, ' ', false},
        {kSym | 0xC7, true, 0xC7, false},                           // Ç
        {kSym | BRLAPI_KEY_SYM_UNICODE | 0xC9, true, 0xC9, false},  // É
        {kSym | 0xE3, true, 0xE3, false},                           // ã
        {kSym | 0xF4 | BRLAPI_KEY_FLG_SHIFT, true, 0xF4, true},     // ô with Shift
        {kSym | 'a' | BRLAPI_KEY_FLG_UPPER, true, 'a', true},
        {kSym | '7', true, '7', false},
        {kSym | BRLAPI_KEY_SYM_UNICODE | 0x20AC, true, 0x80, false},  // €
        {kSym | BRLAPI_KEY_SYM_LINEFEED, true, 13, false},
        {kSym | BRLAPI_KEY_SYM_BACKSPACE, true, 8, false},
        {kSym | 0x01, false, 0, false},
        {kSym | 0x7F, false, 0, false},
        {kSym | BRLAPI_KEY_SYM_UNICODE | 0x0444, false, 0, false},  // ф: no Windows-1252 byte
    };
    for (const Case& c : cases) {
        DisplayKey key;
        EXPECT_EQ(DecodeKeyCode(c.code, key), c.taken) << std::hex << c.code;
        if (!c.taken) continue;
        EXPECT_EQ(key.kind, Kind::Character) << std::hex << c.code;
        EXPECT_EQ(key.value, c.byte) << std::hex << c.code;
        EXPECT_EQ(key.capital, c.capital) << std::hex << c.code;
    }
}

// The program takes its own keys and leaves the server its menus, help and commands: checked
// against the ranges as the server reads them (flags between those of the range's ends).
TEST(BrailleLink, OnlyTheProgramsKeysAreTaken) {
    const auto ranges = plat::braille::AcceptedKeyRanges();
    struct Case {
        const char* what;
        std::uint64_t code;
        bool taken;
    };
    const Case cases[] = {
        {"routing key 0", kCmd | BRLAPI_KEY_CMD_ROUTE, true},
        {"routing key 39", kCmd | BRLAPI_KEY_CMD_ROUTE | 39, true},
        {"dots 1 2 4 5", kCmd | BRLAPI_KEY_CMD_PASSDOTS | 0x1B, true},
        {"space bar chord", kCmd | BRLAPI_KEY_CMD_PASSDOTS | 0x100, true},
        {"pan left", kCmd | BRLAPI_KEY_CMD_FWINLT, true},
        {"pan right skipping", kCmd | BRLAPI_KEY_CMD_FWINRTSKIP, true},
        {"line down", kCmd | BRLAPI_KEY_CMD_LNDN, true},
        {"line up, toggled", kCmd | BRLAPI_KEY_CMD_LNUP | BRLAPI_KEY_FLG_TOGGLE_ON, true},
        {"a space", kSym | 0x20, true},
        {"a capital", kSym | 'A' | BRLAPI_KEY_FLG_SHIFT, true},
        {"an accented capital", kSym | BRLAPI_KEY_SYM_UNICODE | 0xC3, true},
        {"Enter", kSym | BRLAPI_KEY_SYM_LINEFEED, true},
        {"preferences menu", kCmd | BRLAPI_KEY_CMD_PREFMENU, false},
        {"help", kCmd | BRLAPI_KEY_CMD_HELP, false},
        {"next console", kCmd | BRLAPI_KEY_CMD_SWITCHVT_NEXT, false},
        {"top of the screen", kCmd | BRLAPI_KEY_CMD_TOP, false},
        {"Ctrl+C typed", kSym | 'c' | BRLAPI_KEY_FLG_CONTROL, false},
        {"Alt+F typed", kSym | 'f' | BRLAPI_KEY_FLG_META, false},
        {"arrow key", kSym | BRLAPI_KEY_SYM_LEFT, false},
        {"describe character", kCmd | BRLAPI_KEY_CMD_DESCCHAR, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::braille::InKeyRanges(ranges, c.code), c.taken) << c.what;
    }
}

// Every key the program takes is one it understands: none is taken to be dropped.
TEST(BrailleLink, EveryTakenKeyMeansSomething) {
    const auto ranges = plat::braille::AcceptedKeyRanges();
    for (const auto& r : ranges) {
        for (const std::uint64_t code : {r.first, r.last & std::uint64_t{0xFFFFFFFF}}) {
            DisplayKey key;
            EXPECT_TRUE(DecodeKeyCode(code, key)) << std::hex << code;
        }
    }
}

TEST(BrailleLink, TheProgramsOwnTty) {
    using plat::braille::TtyPlace;
    struct Case {
        const char* what;
        TtyPlace place;
        std::vector<int> path;
    };
    const Case cases[] = {
        {"nothing known: the root", {}, {}},
        {"its own X window", {0x3400007, "", true, 0}, {0x3400007}},
        {"its own window over the terminal's", {0x3400007, "20971533", true, 0}, {0x3400007}},
        {"a terminal's window", {0, "20971533", true, 0}, {20971533}},
        {"a terminal's window in hexadecimal", {0, "0x1400005", true, 0}, {0x1400005}},
        {"a window id that is no number", {0, "abc", true, 0}, {}},
        {"a console BrlAPI names already", {0, "", true, 3}, {}},
        {"a console named by the controlling tty", {0, "", false, 3}, {3}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::braille::TtyPathOf(c.place), c.path) << c.what;
    }
}

TEST(BrailleLink, VirtualConsolesAmongTtyDevices) {
    struct Case {
        unsigned long device;
        int console;
    };
    const Case cases[] = {
        {0x0401, 1}, {0x0403, 3}, {0x043F, 63}, {0x0440, 0},  // tty64 is a serial port
        {0x0400, 0}, {0x8800, 0},                             // tty0, a pseudo-terminal
        {0x880A, 0}, {0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::braille::VirtualConsoleOf(c.device), c.console) << std::hex << c.device;
    }
}

}  // namespace
