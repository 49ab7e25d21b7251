// kelmar-demo on the terminal backend in a real terminal (tmux, with its own socket): the key codes
// that reach the console from the terminal's sequences, the terminal given back as it was on
// every way out, the chord keyboard refused where releases are not reported, and a terminal too
// small for the grid.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>

#include "tests/platform/servers.h"

namespace {

using servers::Quote;
namespace fs = std::filesystem;

bool Restored(const std::string& after) {
    return after.find(" icanon") != std::string::npos && after.find(" echo") != std::string::npos &&
           after.find("-icanon") == std::string::npos && after.find(" -echo ") == std::string::npos;
}

struct WayOut {
    const char* name;
    int signal;  // 0: Esc
    const char* status;
};

class TerminalTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!servers::Have("tmux")) GTEST_SKIP() << "tmux is not installed";
    }
    void TearDown() override { Stop(); }

    void Stop() {
        if (!socket_.empty()) Tmux("kill-server");
        socket_.clear();
    }

    std::string Tmux(const std::string& args) {
        return servers::Output("tmux -L " + socket_ + " " + args + " 2>/dev/null");
    }

    // kelmar-demo (or a program given by its path) in a terminal of the given size; after it
    // ends, the pane shows its status and whether the terminal is back in canonical mode with
    // echo.
    void Start(int columns, int rows, const std::string& ini = "",
               const std::string& program = "kelmar-demo", const std::string& arguments = "") {
        Stop();
        // A server of its own each time: one being killed may still hold the last socket.
        static int started = 0;
        socket_ = "kelmar" + std::to_string(::getpid()) + "_" + std::to_string(++started);
        const char* bin = std::getenv("KELMAR_BIN_DIR");
        std::ofstream(folder_ / "KELMAR.INI") << ini;
        const std::string demo =
            "echo $$ >" + Quote(folder_ / "pid") + "; exec env" + env_ +
            " KELMAR_BACKEND=terminal KELMAR_WINDIR=" + Quote(folder_.path().string()) +
            " KELMAR_SCREEN_DUMP=" + Quote(folder_ / "screen.txt") +
            " KELMAR_AUDIO_LOG=" + Quote(folder_ / "audio.log") + " " +
            Quote(program.find('/') != std::string::npos
                      ? program
                      : std::string(bin ? bin : ".") + "/" + program) +
            " " + arguments + " >" + Quote(folder_ / "out.txt") + " 2>" +
            Quote(folder_ / "errors.txt");
        const std::string pane = "sh -c " + Quote(demo) +
                                 "; echo status=$?; stty -a | tr -s ' \\n' '  '; echo; sleep 600";
        Tmux("-f /dev/null new-session -d -x " + std::to_string(columns) + " -y " +
             std::to_string(rows) + " " + Quote(pane));
        // Ctrl+Enter and other modified keys reach the program only with tmux's extended keys.
        Tmux("set -s extended-keys on");
        ASSERT_TRUE(servers::WaitFor([this] { return Option("alternate_on") == "1"; },
                                     servers::kPatienceMs))
            << Tmux("capture-pane -p");
    }

    std::string Option(const std::string& name) {
        std::string v = Tmux("display -p '#{" + name + "}'");
        while (!v.empty() && v.back() == '\n') v.pop_back();
        return v;
    }

    std::string Screen() { return Tmux("capture-pane -p"); }

    // The configuration built with the program: its voices speak.
    static std::string ShippedIni() {
        const char* share = std::getenv("KELMAR_SHARE_DIR");
        std::ifstream shipped(std::string(share ? share : ".") + "/KELMAR.INI");
        return std::string(std::istreambuf_iterator<char>(shipped), {});
    }

    // Waits for the program to end; the line that the pane's shell printed after it.
    std::string Ended() {
        std::string status;
        servers::WaitFor(
            [&] {
                const std::string s = Screen();
                const auto at = s.find("status=");
                if (at == std::string::npos || s.find("speed", at) == std::string::npos) {
                    return false;
                }
                status = s.substr(at);
                return true;
            },
            servers::kPatienceMs);
        return status;
    }

    std::string FirstDumpedRow() {
        std::ifstream in(folder_ / "screen.txt");
        std::string row;
        std::getline(in, row);
        return row.substr(0, row.find_last_not_of(' ') + 1);
    }

    // Ends the program in the way given; the terminal must be as it was before it started.
    void EndAndCheck(const WayOut& w) {
        if (w.signal == 0) {
            Tmux("send-keys Escape");
        } else {
            ::kill(DemoPid(), w.signal);
        }
        const std::string after = Ended();
        EXPECT_NE(after.find(w.status), std::string::npos) << w.name << ": " << after;
        EXPECT_TRUE(Restored(after)) << w.name << ": " << after;
        EXPECT_EQ(Option("alternate_on"), "0") << w.name;
        EXPECT_EQ(Option("cursor_flag"), "1") << w.name;
        Stop();
    }

    pid_t DemoPid() {
        std::ifstream in(folder_ / "pid");
        pid_t pid = 0;
        in >> pid;
        return pid;
    }

    std::string Errors() {
        std::ifstream in(folder_ / "errors.txt");
        return std::string((std::istreambuf_iterator<char>(in)), {});
    }

    std::string socket_;
    std::string env_;  // more variables for the program, each after a blank
    servers::Folder folder_{"terminal"};
};

TEST_F(TerminalTest, KeySequencesGiveThePcCodes) {
    Start(100, 30);
    Tmux("send-keys F1 C-F1 S-IC M-Left C-M-a C-Enter");
    Tmux("send-keys -l " + Quote("\xc3\xa1"));
    Tmux("send-keys BTab Escape");
    const std::string after = Ended();
    EXPECT_NE(after.find("status=0"), std::string::npos) << after;
    EXPECT_EQ(FirstDumpedRow(), "0 59 0 94 0 254 0 75 0 30 10 225 0 15 27");
    EXPECT_TRUE(Restored(after)) << after;
    EXPECT_EQ(Option("alternate_on"), "0");
    EXPECT_EQ(Option("cursor_flag"), "1");
}

// A paste comes bracketed: its escapes, key sequences and line ends are typed text (control
// bytes as blanks), never an arrow, F12 or Enter.
TEST_F(TerminalTest, PasteIsTypedTextNeverKeys) {
    Start(100, 30);
    Tmux("set-buffer " + Quote("x\x1b[D\x1b[24~\r"));
    Tmux("paste-buffer -p");
    // A key in the same burst as the paste's end would be text: Esc waits until it is shown.
    ASSERT_TRUE(servers::WaitFor(
        [this] { return Screen().rfind("120 32 91 68 32 91 50 52 126 32", 0) == 0; }, 60000))
        << Screen();
    Tmux("send-keys Escape");
    const std::string after = Ended();
    EXPECT_NE(after.find("status=0"), std::string::npos) << after;
    EXPECT_EQ(FirstDumpedRow(), "120 32 91 68 32 91 50 52 126 32 27");
}

// A pasted text that carries the paste's end mark itself (tmux passes it through) presses none
// of the keys after it: the line end and the arrow are typed as blanks and characters, and the
// paste's real end types nothing. Before, the Enter after the mark answered a question.
TEST_F(TerminalTest, PasteCarryingItsEndMarkPressesNoKey) {
    Start(100, 30);
    Tmux("set-buffer " + Quote("x\x1b[201~\r\x1b[Ay"));
    Tmux("paste-buffer -p");
    ASSERT_TRUE(
        servers::WaitFor([this] { return Screen().rfind("120 32 32 91 65 121\n", 0) == 0; }, 60000))
        << Screen();
    Tmux("send-keys Escape");
    EXPECT_NE(Ended().find("status=0"), std::string::npos);
    EXPECT_EQ(FirstDumpedRow(), "120 32 32 91 65 121 27");
}

// A paste far longer than the console's key queue (64 codes) arrives whole and in order, bracketed
// or typed in one burst: the terminal backend holds what does not fit and hands it over as the
// queue drains. Before, only its first 64 characters arrived.
TEST_F(TerminalTest, PasteOfAThousandCharactersArrivesWhole) {
    std::string text;
    for (int i = 0; i < 1000; ++i) text += static_cast<char>('a' + (i * 7 + i / 26) % 26);
    for (const char* typing : {"paste-buffer -p", "send-keys -l"}) {
        Start(100, 30, ShippedIni(), "kelmar-readline",
              "--text '' --column 1 --row 1 --length 1000");
        if (std::string(typing) == "send-keys -l") {
            Tmux("send-keys -l " + Quote(text));
        } else {
            Tmux("set-buffer " + Quote(text));
            Tmux(typing);
        }
        // The field shows its end once the last character has come; Enter waits for that, or
        // it would come in the paste's burst and be typed as a blank.
        const std::string tail = text.substr(text.size() - 40);
        ASSERT_TRUE(
            servers::WaitFor([&] { return Screen().find(tail) != std::string::npos; }, 120000))
            << typing << "\n"
            << Screen();
        Tmux("send-keys Enter");
        EXPECT_NE(Ended().find("status=0"), std::string::npos) << typing;
        std::ifstream out(folder_ / "out.txt", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(out), {}), "13 " + text + "\n")
            << typing;
        Stop();
    }
}

TEST_F(TerminalTest, GridAndCaretAreShown) {
    Start(100, 30);
    Tmux("send-keys F2 x");
    ASSERT_TRUE(servers::WaitFor([this] { return Screen().rfind("0 60 120\n", 0) == 0; },
                                 servers::kPatienceMs))
        << Screen();
    // The caret stands where the next code will be written.
    EXPECT_EQ(Option("cursor_flag"), "1");
    EXPECT_EQ(Option("cursor_x") + "," + Option("cursor_y"), "9,0");
    Tmux("send-keys Escape");
    Ended();
}

TEST_F(TerminalTest, TerminalRestoredOnEveryWayOut) {
    const WayOut ways[] = {{"Esc", 0, "status=0"},
                           {"SIGINT as Ctrl+Break", SIGINT, "status=255"},
                           {"SIGTERM", SIGTERM, "status=143"},
                           {"SIGHUP", SIGHUP, "status=129"}};
    for (const WayOut& w : ways) {
        Start(100, 30);
        EndAndCheck(w);
    }
}

// A program still starting when an ending signal comes (it has opened the terminal but not yet
// reached its input loop, as one loading its voices on a busy machine) is not waited for: the
// terminal is put back and it ends with the status the loop would have given.
TEST_F(TerminalTest, EndingSignalEndsAProgramStillStarting) {
    const WayOut ways[] = {{"SIGINT", SIGINT, "status=255"},
                           {"SIGTERM", SIGTERM, "status=143"},
                           {"SIGHUP", SIGHUP, "status=129"}};
    for (const WayOut& w : ways) {
        Start(100, 30, "", KELMAR_STALLED_START);
        EndAndCheck(w);
    }
}

// tmux reports no key releases: the chord keyboard stays off, says so once, and letters still
// type letters.
TEST_F(TerminalTest, ChordKeyboardRefusedWithoutReleases) {
    Start(100, 30);
    Tmux("send-keys C-S-F11");
    ASSERT_TRUE(
        servers::WaitFor([this] { return Screen().find("teclado braille n") != std::string::npos; },
                         servers::kPatienceMs))
        << Screen();
    Tmux("send-keys f d Escape");
    Ended();
    EXPECT_EQ(FirstDumpedRow(), "102 100 27");
}

// In a program that speaks, the refusal is said too, once, as it is shown once: a second press
// adds nothing to what is heard, and no tone sounds at each press.
TEST_F(TerminalTest, ChordKeyboardRefusalIsSaidOnce) {
    const std::string ini = ShippedIni();
    auto blocks = [this] {
        std::ifstream log(folder_ / "audio.log");
        std::size_t n = 0;
        for (std::string line; std::getline(log, line);) n += line.rfind("block ", 0) == 0;
        return n;
    };
    // The log stops growing when the speech has ended.
    auto quiet = [&] {
        std::size_t seen = blocks();
        for (int i = 0; i < 50; ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            const std::size_t now = blocks();
            if (now == seen) return;
            seen = now;
        }
    };
    std::size_t heard[3] = {};
    for (int presses = 0; presses < 3; ++presses) {
        Start(100, 30, ini, "kelmar-readline");
        quiet();
        for (int i = 0; i < presses; ++i) {
            const std::size_t before = blocks();
            Tmux("send-keys C-S-F11");
            ASSERT_TRUE(servers::WaitFor(
                [this] { return Screen().find("teclado braille n") != std::string::npos; },
                servers::kPatienceMs))
                << Screen();
            // The first refusal is said: on a busy machine its sound may start well after it is
            // shown, so its start is waited for before its end.
            if (i == 0) {
                EXPECT_TRUE(
                    servers::WaitFor([&] { return blocks() > before; }, servers::kPatienceMs));
            }
            quiet();
        }
        heard[presses] = blocks();
        Tmux("send-keys Escape");
        EXPECT_NE(Ended().find("status=0"), std::string::npos);
        Stop();
    }
    EXPECT_GT(heard[1], heard[0]);
    EXPECT_EQ(heard[2], heard[1]);
}

// A first run with no sound server and no card: the console says so in one line of its own (the
// sound library itself says nothing) and goes on silently, the question answered as ever.
TEST_F(TerminalTest, WithoutSoundTheConsoleSaysOneLineAndGoesOn) {
    const std::string run = folder_ / "run", noCards = folder_ / "no-cards.conf";
    fs::create_directories(run);
    std::ofstream(noCards).flush();
    env_ = " XDG_RUNTIME_DIR=" + Quote(run) +
           " PULSE_SERVER=" + Quote("unix:" + run + "/no-server") +
           " ALSA_CONFIG_PATH=" + Quote(noCards) + " SDL_AUDIODRIVER=";
    Start(100, 30, ShippedIni(), "kelmar-readline");
    // The echo of a key is the first sound: once it has tried the card, the answer is given.
    Tmux("send-keys a");
    EXPECT_TRUE(servers::WaitFor(
        [this] {
            std::ifstream log(folder_ / "audio.log");
            return std::string((std::istreambuf_iterator<char>(log)), {}).find("open ") !=
                   std::string::npos;
        },
        servers::kPatienceMs));
    Tmux("send-keys Enter");
    EXPECT_NE(Ended().find("status=0"), std::string::npos);
    const std::string errors = Errors();
    EXPECT_EQ(errors.rfind("sound: no sound device (", 0), 0u) << errors;
    EXPECT_NE(errors.find("the program goes on silently"), std::string::npos) << errors;
    EXPECT_EQ(std::count(errors.begin(), errors.end(), '\n'), 1) << errors;
}

TEST_F(TerminalTest, TooSmallTerminalSaysSo) {
    Start(60, 20);
    ASSERT_TRUE(
        servers::WaitFor([this] { return Screen().find("pequeno demais") != std::string::npos; },
                         servers::kPatienceMs))
        << Screen();
    Tmux("resize-window -x 90 -y 28");
    Tmux("send-keys F1");
    EXPECT_TRUE(
        servers::WaitFor([this] { return Screen().rfind("0 59\n", 0) == 0; }, servers::kPatienceMs))
        << Screen();
    Tmux("send-keys Escape");
    Ended();
}

}  // namespace
