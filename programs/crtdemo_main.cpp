// Shows the code of every key that reaches the console's key queue, until Esc.
#include <ostream>

#include "crt/crt.h"
#include "programs/units.h"

int main() {
    StartUnits();
    ClearScreen();
    constexpr int kEscape = 27;
    int code = 0;
    do {
        code = ReadKeyCode();
        ConsoleOutput() << code << ' ' << std::flush;
    } while (code != kEscape);
    CloseConsole();
}
