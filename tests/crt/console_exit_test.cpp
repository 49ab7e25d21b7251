// The end of a program that returns from main with the console open: the end-of-program hook
// runs after main, and must still find the console to dump its screen and close it. Each case
// runs in a fresh process so that the order of construction is the program's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "crt/crt.h"
#include "programs/units.h"

namespace {

namespace fs = std::filesystem;

void WriteThenLeave(const fs::path& dump) {
    ::setenv("KELMAR_SCREEN_DUMP", dump.c_str(), 1);
    ::unsetenv("KELMAR_KEYS");
    StartUnits();
    ClearScreen();
    ConsoleOutput() << "ola" << std::flush;
    std::exit(0);  // returns from the program as main would, the console still open
}

TEST(ConsoleAtExit, ScreenIsDumpedWhenTheProgramReturnsWithTheConsoleOpen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const fs::path dump = fs::temp_directory_path() / "console_exit_dump.txt";
    fs::remove(dump);
    EXPECT_EXIT(WriteThenLeave(dump), ::testing::ExitedWithCode(0), "");
    std::ifstream in(dump);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first.substr(0, 3), "ola");
    fs::remove(dump);
}

}  // namespace
