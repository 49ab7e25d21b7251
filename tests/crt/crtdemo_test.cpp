// kelmar-demo run as the user would, in headless mode, with a key script: what reaches the key
// queue through the real key messages, and every way the program can end.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

namespace fs = std::filesystem;

// Outcome of one demo run. status is the exit code, or -1 when the process did not end through
// exit. firstRow and cursor come from the screen dump and stay empty when there is none.
struct DemoRun {
    int status = -1;
    std::string firstRow;  // without trailing blanks
    std::string cursor;    // "cursor COL ROW"
};

class CrtDemoTest : public ::testing::Test {
protected:
    // Each test gets its own folder, named by process and test name. The '/' in parameterised
    // names such as FirstRow/ctrl_insert is replaced, since it would otherwise split the name into
    // nested folders.
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) c = c == '/' ? '_' : c;
        folder_ =
            fs::temp_directory_path() / ("crtdemo_" + std::to_string(::getpid()) + "_" + name);
        // A folder left by an earlier run with the same name is cleared, so its KELMAR.INI or dump
        // cannot leak into this run.
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // Writes the script to keys.txt and, when given, KELMAR.INI into the same folder, which also
    // serves as the Windows folder. The demo then runs headless through the shell with stderr
    // dropped, and its screen dump is read back. A missing KELMAR_BIN_DIR fails the test but still
    // tries the current directory.
    DemoRun RunDemo(const std::string& script, const std::string& ini = "") {
        const char* bin = std::getenv("KELMAR_BIN_DIR");
        EXPECT_NE(bin, nullptr);
        std::ofstream(folder_ / "keys.txt") << script;
        if (!ini.empty()) std::ofstream(folder_ / "KELMAR.INI") << ini;
        const fs::path dump = folder_ / "screen.txt";
        const std::string command = "KELMAR_BACKEND=headless KELMAR_WINDIR='" + folder_.string() +
                                    "' KELMAR_KEYS='" + (folder_ / "keys.txt").string() +
                                    "' KELMAR_SCREEN_DUMP='" + dump.string() + "' '" +
                                    std::string(bin ? bin : ".") + "/kelmar-demo' 2>/dev/null";
        const int raw = std::system(command.c_str());
        DemoRun run;
        // std::system returns a wait status. A process killed by a signal gives -1 here, so it
        // never matches an expected exit code.
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        std::ifstream in(dump);
        std::string line;
        // Only row 1 is kept, stripped the same way as ConsoleTest::Row. Any line starting with
        // "cursor " is taken, and the last one wins.
        for (int row = 1; std::getline(in, line); ++row) {
            if (row == 1) run.firstRow = line.substr(0, line.find_last_not_of(' ') + 1);
            if (line.rfind("cursor ", 0) == 0) run.cursor = line;
        }
        return run;
    }

    fs::path folder_;
};

// Extended keys show as 0 followed by a second code, so F1 is 0 59 and ctrl+F1 is 0 94. ctrl+Enter
// is the single code 10, and Esc, which ends the demo, is the final 27.
TEST_F(CrtDemoTest, KeysReachTheQueueAsPcCodes) {
    const DemoRun run = RunDemo(
        "text aÁ\nkey F1\nkey ctrl+F1\nkey shift+Insert\nkey ctrl+Enter\nkey alt+Left\n"
        "key ctrl+alt+a\nkey Esc\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.firstRow, "97 193 0 59 0 94 0 254 10 0 75 0 30 27");
}

struct KeyCase {
    const char* name;
    const char* script;  // Esc is added at the end
    const char* codes;   // the first row, 27 included
};

// Each case runs the demo in its own process. The codes are space-separated decimals in queue
// order.
const KeyCase kKeyCases[] = {
    {"ctrl_insert", "key ctrl+Insert", "0 255 27"},
    {"shift_is_ignored_on_F1", "key shift+F1", "0 59 27"},
    {"ctrl_backspace", "key ctrl+Backspace", "127 27"},
    {"backspace_and_enter", "key Backspace\nkey Enter", "8 13 27"},
    {"tab_and_back_tab", "key Tab\nkey shift+Tab\nkey ctrl+Tab", "9 0 15 27"},
    {"alt_letter_alone_is_the_platforms", "key alt+a", "27"},
    {"ctrl_alt_letters_and_digits", "key ctrl+alt+z\nkey ctrl+alt+1\nkey ctrl+alt+0",
     "0 44 0 120 0 129 27"},
    {"alt_right", "key alt+Right", "0 77 27"},
    {"editing_keys", "key Home\nkey End\nkey PageUp\nkey PageDown\nkey Delete\nkey ctrl+Delete",
     "0 71 0 79 0 73 0 81 0 83 0 83 27"},
    {"ctrl_cursor_keys", "key ctrl+Home\nkey ctrl+Up\nkey ctrl+Right\nkey ctrl+PageUp",
     "0 119 0 113 0 116 0 132 27"},
    {"F10_alone_is_a_system_key", "key F10\nkey ctrl+F10\nkey F12", "0 103 0 70 27"},
    {"upper_case_and_accents", "text Zé!", "90 233 33 27"},
    {"chord_keyboard_mode_1", "key ctrl+alt+F11\ndown F\ndown D\nup F\nup D\ndown Space\nup Space",
     "98 32 27"},
    {"chord_keyboard_mode_2_then_off",
     "key ctrl+alt+F11\nkey ctrl+alt+F11\ndown J\ndown L\nup J\nup L\ndown F\nup F\n"
     "key ctrl+alt+F12\ntext f",
     "65 102 27"},
};

class KeyCodesTest : public CrtDemoTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(KeyCodesTest, FirstRow) {
    const KeyCase& c = GetParam();
    const DemoRun run = RunDemo(std::string(c.script) + "\nkey Esc\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.firstRow, c.codes);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyCodesTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// MODO=1 under [BRAILLE] makes the F key alone type 97 from the start, with no ctrl+alt+F11 toggle
// needed.
TEST_F(CrtDemoTest, ConfiguredChordModeIsOnWhenTheWindowOpens) {
    const DemoRun run = RunDemo("down F\nup F\nkey Esc\n", "[BRAILLE]\nMODO=1\n");
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.firstRow, "97 27");
}

struct ExitCase {
    const char* name;
    const char* script;
    int status;
    const char* firstRow;
};

// Only Esc puts 27 on the row. A close request also ends with status 0, ctrl+Break ends with 255
// before the later "text c" is typed, and a script that runs out gives 3.
const ExitCase kExitCases[] = {
    {"escape_ends_through_close_console", "text ab\nkey Esc\n", 0, "97 98 27"},
    {"close_request", "text ab\nclose\n", 0, "97 98"},
    {"ctrl_break", "text ab\nkey ctrl+Break\ntext c\n", 255, "97 98"},
    {"exhausted_script", "text ab\n", 3, "97 98"},
};

class WaysOutTest : public CrtDemoTest, public ::testing::WithParamInterface<ExitCase> {};

TEST_P(WaysOutTest, StatusAndLastScreen) {
    const ExitCase& c = GetParam();
    const DemoRun run = RunDemo(c.script);
    EXPECT_EQ(run.status, c.status);
    EXPECT_EQ(run.firstRow, c.firstRow);
    // Every way out must still write the dump, cursor line included.
    EXPECT_FALSE(run.cursor.empty());
}

INSTANTIATE_TEST_SUITE_P(Cases, WaysOutTest, ::testing::ValuesIn(kExitCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
