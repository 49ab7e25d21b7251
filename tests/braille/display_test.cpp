// The console on a Braille display, against a real BRLTTY (virtual driver, Portuguese table)
// with the test as the display: kelmar-readline runs headless in real time with a key script whose
// pauses leave the test room to look at the display and press the display's keys.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <string>

#include "tests/braille/brltty_fixture.h"

namespace {

using servers::Quote;

// The cell with dots 7 and 8 raised, -1 when none is.
int CursorCell(const brltty::Shown& shown) {
    for (std::size_t i = 0; i < shown.braille.size(); ++i) {
        const std::string& dots = shown.braille[i];
        if (dots.find('7') != std::string::npos && dots.find('8') != std::string::npos) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

int Count(const std::string& text, const std::string& what) {
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

class BrailleDisplayTest : public ::testing::Test {
protected:
    static constexpr int kCells = 20;

    void SetUp() override {
        std::string why;
        if (!server_.Start(why)) GTEST_SKIP() << why;
        ConnectDisplay();
    }

    void ConnectDisplay() {
        ASSERT_TRUE(display_.Open(server_.Socket(), kCells)) << "BRLTTY did not take the display";
        // BRLTTY's own screen first: from then on it serves its clients.
        ASSERT_TRUE(display_.WaitFor([](const brltty::Shown& s) { return !s.visual.empty(); }));
    }

    // kelmar-readline with a key script, on the test's BRLTTY; `settings` are more variables.
    void Run(const std::string& script, const std::string& prompt,
             const std::string& settings = "") {
        const std::string keys = server_.folder() / "keys";
        std::ofstream(keys) << script;
        const char* bin = std::getenv("KELMAR_BIN_DIR");
        program_ = servers::Process(
            "env -u KELMAR_BRAILLE " + settings +
            " KELMAR_BACKEND=headless KELMAR_REALTIME=1 KELMAR_KEYS=" + Quote(keys) +
            " BRLAPI_HOST=" + Quote(server_.Host()) + " BRLAPI_AUTH=none " +
            Quote(std::string(bin ? bin : ".") + "/kelmar-readline") + " --prompt " +
            Quote(prompt) + " >" + Quote(server_.folder() / "out.txt") + " 2>" +
            Quote(server_.folder() / "err.txt"));
    }

    // Waits for kelmar-readline to end; what it wrote on standard output.
    std::string Answer() {
        EXPECT_TRUE(servers::WaitFor([this] { return !program_.Running(); }, servers::kPatienceMs));
        return ReadFile(server_.folder() / "out.txt");
    }
    std::string Errors() { return ReadFile(server_.folder() / "err.txt"); }

    // Sends a display command again and again until what it should bring shows: for a key
    // whose first presses may come before the program or BRLTTY is ready to take it.
    bool SendUntil(const std::string& command, const std::function<bool()>& shown,
                   int milliseconds) {
        return servers::WaitFor(
            [&] {
                display_.Send(command);
                return shown();
            },
            milliseconds);
    }
    bool BrlttyHasTheDisplay() {
        return SendUntil(
            "Top", [this] { return display_.WaitForText("no screen", 300); }, 15000);
    }

    bool Shows(const std::string& text, int cursorCell, int milliseconds = servers::kPatienceMs) {
        return display_.WaitFor(
            [&](const brltty::Shown& s) {
                return s.visual.rfind(text, 0) == 0 && CursorCell(s) == cursorCell;
            },
            milliseconds);
    }

    std::string Report() {
        const brltty::Shown now = display_.Now();
        return "display: \"" + now.visual + "\" cursor " + std::to_string(CursorCell(now)) +
               "\nstderr: " + Errors();
    }

    brltty::Server server_;
    brltty::VirtualDisplay display_;
    servers::Process program_;
};

// The question's prompt and the field on one line around the cursor in Portuguese Braille,
// panning back to the prompt, a routing key moving the cursor, and the display's Braille keys
// typing through the chord keyboard.
TEST_F(BrailleDisplayTest, PromptFieldRoutingKeysAndBrailleKeys) {
    Run("wait 500\n"
        "text ação 0123456789abcdefg\n"
        "wait 3000\n"
        "text X\n"
        "wait 3000\n"
        "key Enter\n",
        "Nome: ");
    // "Nome: " and 22 characters: the cursor, at 29, is on the ninth cell of the second window.
    ASSERT_TRUE(Shows("9abcdefg    ", 8)) << Report();
    display_.Send("FWinLt");
    ASSERT_TRUE(Shows("Nome: ação 012345678", -1)) << Report();
    const brltty::Shown first = display_.Now();
    ASSERT_GE(first.braille.size(), 10u);
    EXPECT_EQ(first.braille[7], "12346");  // ç in Portuguese Braille
    EXPECT_EQ(first.braille[8], "345");    // ã
    // The virtual driver hands its cell number on as BrlAPI's cell, counted from 0: the eighth,
    // the field's second position.
    display_.Send("Route 7");
    ASSERT_TRUE(Shows("Nome: ação 012345678", 7)) << Report();
    ASSERT_TRUE(Shows("Nome: aXção 01234567", 8)) << Report();  // the script's X
    display_.Send("PassDots 0x1b");                             // dots 1 2 4 5: g
    ASSERT_TRUE(Shows("Nome: aXgção 0123456", 9)) << Report();
    EXPECT_EQ(Answer(), "aXgção 0123456789abcdefg\n") << Errors();
}

// What a display's keyboard types arrives whole, through the same path as the keyboard: spaces,
// capitals and accented capitals, digits, and the chord keyboard's number sign (dots 3 4 5 6,
// then a to j are digits, until a space) and capital sign (dots 4 6).
TEST_F(BrailleDisplayTest, TypingOnTheDisplayLosesNothing) {
    Run("wait 500\n"
        "text >\n"
        "wait 30000\n"
        "key Enter\n",
        "");
    ASSERT_TRUE(Shows(">", 1)) << Report();
    // BRLTTY's virtual driver loses a command that comes with the one before it: each key is
    // sent once the one before it shows, by the text and the cursor after it. A sign shows
    // nothing: the next key waits for two more writes of the blinking cursor, each of which
    // makes BRLTTY read its display again.
    struct Step {
        const char* command;
        const char* shows;  // nullptr: a sign
        int cursor;
    };
    const Step steps[] = {
        // "Ção É ãÔ7 " typed as characters, as BRLTTY hands over a display's keyboard.
        {"PassChar 0xC7", ">Ç", 2},
        {"PassChar 0xE3", ">Çã", 3},
        {"PassChar 0x6F", ">Ção", 4},
        {"PassChar 0x20", ">Ção ", 5},
        {"PassChar 0xC9", ">Ção É", 6},
        {"PassChar 0x20", ">Ção É ", 7},
        {"PassChar 0xE3", ">Ção É ã", 8},
        {"PassChar 0xD4", ">Ção É ãÔ", 9},
        {"PassChar 0x37", ">Ção É ãÔ7", 10},
        {"PassChar 0x20", ">Ção É ãÔ7 ", 11},
        // Dots: the number sign, a, b: 12; a typed space ends the number sign; a; the capital
        // sign and c: C; the capital sign and ç (dots 1 2 3 4 6): Ç.
        {"PassDots 0x3c", nullptr, 0},
        {"PassDots 0x01", ">Ção É ãÔ7 1", 12},
        {"PassDots 0x03", ">Ção É ãÔ7 12", 13},
        {"PassChar 0x20", ">Ção É ãÔ7 12 ", 14},
        {"PassDots 0x01", ">Ção É ãÔ7 12 a", 15},
        {"PassDots 0x28", nullptr, 0},
        {"PassDots 0x09", ">Ção É ãÔ7 12 aC", 16},
        {"PassDots 0x28", nullptr, 0},
        {"PassDots 0x2f", ">Ção É ãÔ7 12 aCÇ", 17},
    };
    for (const Step& step : steps) {
        const int before = display_.Now().updates;
        display_.Send(step.command);
        const bool shown =
            step.shows
                ? Shows(step.shows, step.cursor, 15000)
                : display_.WaitFor([&](const brltty::Shown& s) { return s.updates >= before + 2; },
                                   15000);
        ASSERT_TRUE(shown) << step.command << "\n" << Report();
    }
    display_.Send("PassDots 0x80");  // dot 8 alone: Enter
    EXPECT_EQ(Answer(), ">Ção É ãÔ7 12 aCÇ\n") << Errors();
}

// The build's KELMAR.INI with more [BRAILLE] settings, in a folder of the test that
// KELMAR_WINDIR names; the variable to give the program.
std::string SettingsWith(const servers::Folder& folder, const std::string& braille) {
    const char* bin = std::getenv("KELMAR_BIN_DIR");
    std::string ini = ReadFile(std::string(bin ? bin : ".") + "/../share/kelmar/KELMAR.INI");
    const std::size_t section = ini.find("[BRAILLE]");
    if (section == std::string::npos) {
        ini += "\r\n[BRAILLE]\r\n" + braille;
    } else {
        ini.insert(ini.find('\n', section) + 1, braille);
    }
    std::ofstream(folder / "KELMAR.INI", std::ios::binary) << ini;
    return "KELMAR_WINDIR=" + Quote(folder / "");
}

// BRLTTY's own keys stay BRLTTY's while the program runs: its preferences menu opens over the
// program's cells and closes again, the program's cells come back (with a steady cursor too,
// which writes nothing by itself), and its own keys still reach it.
class BrlttysKeys : public BrailleDisplayTest {
protected:
    void Check(const std::string& settings) {
        Run("wait 500\n"
            "text abc\n"
            "wait 30000\n"
            "key Enter\n",
            "", settings);
        ASSERT_TRUE(Shows("abc", 3)) << Report();
        display_.Send("PrefMenu");
        ASSERT_TRUE(display_.WaitFor([](const brltty::Shown& s) {
            return s.visual.rfind("abc", 0) != 0;
        })) << Report();
        display_.Send("PrefMenu");
        ASSERT_TRUE(Shows("abc", 3)) << Report();
        display_.Send("PassChar 0x64");
        ASSERT_TRUE(Shows("abcd", 4)) << Report();
        display_.Send("PassDots 0x80");  // dot 8 alone: Enter
        EXPECT_EQ(Answer(), "abcd\n") << Errors();
    }
};

TEST_F(BrlttysKeys, KeepWorkingBesideTheProgram) {
    Check("");
}

TEST_F(BrlttysKeys, KeepWorkingWithASteadyCursor) {
    Check(SettingsWith(server_.folder(), "PISCAR=N\r\n"));
}

class DisplayGivenBack : public BrailleDisplayTest {
protected:
    // BRLTTY's own screen ("no screen" with no screen driver) is back: with no screen driver
    // BRLTTY redraws it only at its next key, so a key of its own is sent until it shows.
};

// Turning the display off (Ctrl+Shift+F10) and every way out of the program hand the display
// back to BRLTTY at once.
TEST_F(DisplayGivenBack, WhenTurnedOff) {
    Run("wait 500\n"
        "text abc\n"
        "wait 1500\n"
        "key ctrl+shift+F10\n"
        "wait 30000\n"
        "key Enter\n",
        "");
    ASSERT_TRUE(Shows("abc", 3)) << Report();
    EXPECT_TRUE(BrlttyHasTheDisplay()) << Report();
    EXPECT_TRUE(program_.Running());
}

TEST_F(DisplayGivenBack, WhenTheProgramEnds) {
    Run("wait 500\n"
        "text abc\n"
        "wait 1500\n"
        "key Enter\n",
        "");
    ASSERT_TRUE(Shows("abc", 3)) << Report();
    EXPECT_EQ(Answer(), "abc\n");
    EXPECT_TRUE(BrlttyHasTheDisplay()) << Report();
}

TEST_F(DisplayGivenBack, WhenTheProgramIsStoppedByASignal) {
    Run("wait 500\n"
        "text abc\n"
        "wait 30000\n"
        "key Enter\n",
        "");
    ASSERT_TRUE(Shows("abc", 3)) << Report();
    program_.Stop();  // SIGTERM
    EXPECT_TRUE(BrlttyHasTheDisplay()) << Report();
}

// A spoken notice is flashed on the display, and a key dismisses it: turning the display off and
// on again says "Linha braille ligada." and shows it over the field until the next key.
TEST_F(BrailleDisplayTest, NoticeFlashedAndDismissedByAKey) {
    Run("wait 500\n"
        "text abc\n"
        "wait 1500\n"
        "key ctrl+shift+F10\n"
        "wait 300\n"
        "key ctrl+shift+F10\n"
        "wait 30000\n"
        "key Enter\n",
        "");
    ASSERT_TRUE(Shows("abc", 3)) << Report();
    ASSERT_TRUE(display_.WaitForText("Linha braille ligada")) << Report();
    display_.Send("FWinRt");  // panning reads the rest of it
    ASSERT_TRUE(display_.WaitForText(".")) << Report();
    display_.Send("PassChar 0x64");
    ASSERT_TRUE(Shows("abcd", 4)) << Report();
    display_.Send("PassDots 0x80");
    EXPECT_EQ(Answer(), "abcd\n") << Errors();
}

// AVISOS=0: notices are only said, never shown on the display.
TEST_F(BrailleDisplayTest, NoticesOffBySetting) {
    Run("wait 500\n"
        "text abc\n"
        "wait 1500\n"
        "key ctrl+shift+F10\n"
        "wait 300\n"
        "key ctrl+shift+F10\n"
        "wait 30000\n"
        "key Enter\n",
        "", SettingsWith(server_.folder(), "AVISOS=0\r\n"));
    ASSERT_TRUE(Shows("abc", 3)) << Report();
    // Off: BRLTTY's own screen at its next key. Then on again: the field is back, takes a key.
    ASSERT_TRUE(BrlttyHasTheDisplay()) << Report();
    ASSERT_TRUE(SendUntil(
        "PassChar 0x64", [this] { return Shows("abcd", 4, 2000); }, 20000))
        << Report();
    display_.Send("PassDots 0x80");
    EXPECT_EQ(Answer(), "abcd\n") << Errors();
    for (const std::string& shown : display_.History()) {
        EXPECT_EQ(shown.find("Linha braille"), std::string::npos) << shown;
    }
}

// During review the display follows the review position, its line keys move as review's row
// keys and a routing key moves the position; after review it shows the field again.
TEST_F(BrailleDisplayTest, ReviewFollowsEveryMove) {
    Run("wait 500\n"
        "text ação\n"
        "wait 300\n"
        "key ctrl+alt+F9\n"
        "wait 5000\n"
        "key Right\n"
        "wait 2000\n"
        "key Escape\n"
        "wait 2000\n"
        "key Enter\n",
        "Nome: ");
    ASSERT_TRUE(Shows("Nome: ação", 10)) << Report();
    // Review starts at the console's cursor, where the prompt and the field look the same: its
    // row key is sent until review has begun and takes it (the row below, from its first
    // column; outside review the key only shows the rows below, with no cursor).
    ASSERT_TRUE(SendUntil(
        "LnDn", [this] { return Shows("     ", 0, 2000); }, 20000))
        << Report();
    display_.Send("LnUp");
    ASSERT_TRUE(Shows("Nome: ação", 0)) << Report();
    display_.Send("Route 7");  // the ç
    ASSERT_TRUE(Shows("Nome: ação", 7)) << Report();
    ASSERT_TRUE(Shows("Nome: ação", 8)) << Report();   // the script's Right
    ASSERT_TRUE(Shows("Nome: ação", 10)) << Report();  // Esc: the field again, after its prompt
    EXPECT_EQ(Answer(), "ação\n");
}

// With key help on, the display's routing and panning keys are described (the description is
// said and flashed on the display as every notice is) and not performed: the window stays where
// it was and the cursor does not move. Once key help is left, the same keys act.
TEST_F(BrailleDisplayTest, KeyHelpDescribesDisplayKeysWithoutPerformingThem) {
    Run("wait 500\n"
        "text ação 0123456789abcdefg\n"
        "wait 300\n"
        "key ctrl+shift+F7\n"
        "wait 40000\n"
        "key ctrl+shift+F7\n"
        "wait 40000\n"
        "key Enter\n",
        "Nome: ");
    ASSERT_TRUE(Shows("9abcdefg    ", 8)) << Report();
    // Routing to the cursor's own cell changes nothing when performed: it is sent until key
    // help has begun and describes it.
    ASSERT_TRUE(SendUntil(
        "Route 8", [this] { return display_.WaitForText("tecla de toque leva", 2000); }, 60000))
        << Report();
    display_.Send("FWinLt");
    ASSERT_TRUE(display_.WaitForText("desloca a linha brai")) << Report();
    display_.Send("Route 2");
    ASSERT_TRUE(display_.WaitForText("tecla de toque leva")) << Report();
    // Once the notice is gone (it lasts a few seconds): neither the pan nor the routing was
    // done, since a panned window stays where it was put until the cursor moves.
    ASSERT_TRUE(Shows("9abcdefg    ", 8)) << Report();
    // The routing key is sent until the script's key has left key help and it acts.
    ASSERT_TRUE(SendUntil(
        "Route 2", [this] { return Shows("9abcdefg    ", 2, 2000); }, 120000))
        << Report();
    display_.Send("FWinLt");
    ASSERT_TRUE(Shows("Nome: ação 012345678", -1)) << Report();
    EXPECT_EQ(Answer(), "ação 0123456789abcdefg\n") << Errors();
}

// The server goes away in the middle of a question and comes back: the program goes on, says
// once that the display went, and shows the field again when the display is back.
TEST_F(BrailleDisplayTest, ServerStoppedAndStartedAgain) {
    Run("wait 500\n"
        "text abc\n"
        "wait 9000\n"
        "text d\n"
        "wait 2000\n"
        "key Enter\n",
        "");
    ASSERT_TRUE(Shows("abc", 3)) << Report();
    display_.Close();
    server_.Stop();
    ASSERT_TRUE(servers::WaitFor(
        [this] { return Errors().find("Linha braille desconectada") != std::string::npos; },
        servers::kPatienceMs))
        << Report();
    std::string why;
    ASSERT_TRUE(server_.Start(why)) << why;
    ConnectDisplay();
    // On a busy machine the server may come back after the script has typed "d": either way the
    // field, with all that was typed, is back on the display once it is.
    ASSERT_TRUE(Shows("abcd", 4)) << Report();
    EXPECT_EQ(Answer(), "abcd\n") << Errors();
    const std::string errors = Errors();
    EXPECT_EQ(Count(errors, "Linha braille desconectada"), 1) << errors;
    EXPECT_EQ(Count(errors, "Linha braille conectada"), 1) << errors;
}

// The display unplugged while the server stays: said once, and the field is back on the display
// when it is plugged in again.
TEST_F(BrailleDisplayTest, DisplayUnpluggedAndPluggedAgain) {
    Run("wait 500\n"
        "text abc\n"
        "wait 7000\n"
        "text d\n"
        "wait 2000\n"
        "key Enter\n",
        "");
    ASSERT_TRUE(Shows("abc", 3)) << Report();
    display_.Close();
    ASSERT_TRUE(servers::WaitFor(
        [this] { return Errors().find("Linha braille desconectada") != std::string::npos; },
        servers::kPatienceMs))
        << Report();
    ConnectDisplay();
    ASSERT_TRUE(Shows("abcd", 4)) << Report();
    EXPECT_EQ(Answer(), "abcd\n") << Errors();
    const std::string errors = Errors();
    EXPECT_EQ(Count(errors, "Linha braille desconectada"), 1) << errors;
    EXPECT_EQ(Count(errors, "Linha braille conectada"), 1) << errors;
}

// KELMAR_BRAILLE=N leaves the display to BRLTTY for that run, whatever KELMAR.INI says.
TEST_F(BrailleDisplayTest, TurnedOffForOneRunByTheVariable) {
    Run("wait 500\n"
        "text abc\n"
        "wait 2500\n"
        "key Enter\n",
        "", "KELMAR_BRAILLE=N");
    EXPECT_FALSE(Shows("abc", 3, 2000)) << Report();
    EXPECT_EQ(Answer(), "abc\n") << Errors();
}

}  // namespace
