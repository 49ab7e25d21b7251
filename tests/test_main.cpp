// The runner of every test binary. The folders the tests look in are fixed at build time
// and put in the environment here, so a test finds the built programs and data whether
// ctest, a debugger or a person at a shell starts it. A value already set wins.
#include <gtest/gtest.h>

#include <cstdlib>

int main(int argc, char** argv) {
    setenv("KELMAR_BACKEND", "headless", 0);
    setenv("KELMAR_SOURCE_DIR", KELMAR_TEST_SOURCE_DIR, 0);
    setenv("KELMAR_BIN_DIR", KELMAR_TEST_BIN_DIR, 0);
    setenv("KELMAR_SHARE_DIR", KELMAR_TEST_SHARE_DIR, 0);
    // The user's own configuration (~/.config/kelmar) would come before the data the tests
    // expect: the tests and the programs they start get a folder of their own instead.
    setenv("XDG_CONFIG_HOME", KELMAR_TEST_BIN_DIR "/../tests/config-home", 1);
    // No Braille display: many tests start the console's units inside this process and set
    // variables between their cases, while the display's connecting thread reads the
    // environment inside BrlAPI; glibc's getenv does not survive a setenv on another thread.
    // The display's own tests run the program as a child process, with the variable unset.
    setenv("KELMAR_BRAILLE", "N", 0);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
