// A program that opens its console and then never comes round to its input loop, as one still
// loading its voices does: an ending signal must still put the terminal back and end it.
#include <unistd.h>

#include "programs/units.h"

int main() {
    StartUnits();
    for (;;) ::pause();
}
