// The program's place in a BrlAPI server's tree of ttys.
#include "platform/braille/tty_path.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::braille {
namespace {

constexpr unsigned long kVirtualConsoleMajor = 4;
constexpr int kLastVirtualConsole = 63;  // minors above are serial ports

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != 0;
}

// A window id as a tty number: positive and within BrlAPI's int, else 0.
int WindowNumber(const std::string& text) {
    if (text.empty() || text.size() > 12) return 0;
    char* end = nullptr;
    const unsigned long long id = std::strtoull(text.c_str(), &end, 0);
    if (*end != 0 || id == 0 || id > 0x7FFFFFFFull) return 0;
    return static_cast<int>(id);
}

// Field 7 of /proc/self/stat; the program name before it, in parentheses, may hold blanks.
unsigned long ControllingTtyNumber() {
    std::FILE* stat = std::fopen("/proc/self/stat", "r");
    if (!stat) return 0;
    char line[1024] = {};
    const bool read = std::fgets(line, sizeof line, stat) != nullptr;
    std::fclose(stat);
    const char* close = read ? std::strrchr(line, ')') : nullptr;
    unsigned long tty = 0;
    if (!close || std::sscanf(close + 1, " %*c %*d %*d %*d %lu", &tty) != 1) return 0;
    return tty;
}

}  // namespace

int VirtualConsoleOf(unsigned long deviceNumber) {
    const unsigned long major = (deviceNumber >> 8) & 0xFFF;
    const unsigned long minor = (deviceNumber & 0xFF) | ((deviceNumber >> 12) & 0xFFF00);
    if (major != kVirtualConsoleMajor || minor < 1 || minor > kLastVirtualConsole) return 0;
    return static_cast<int>(minor);
}

TtyPlace TtyPlaceHere(std::uint64_t ownWindow) {
    TtyPlace place;
    place.ownWindow = ownWindow;
    if (const char* id = std::getenv("WINDOWID")) place.windowId = id;
    place.libraryPrefix = Set("WINDOWPATH") || Set("XDG_VTNR");
    place.controllingVt = VirtualConsoleOf(ControllingTtyNumber());
    return place;
}

std::vector<int> TtyPathOf(const TtyPlace& place) {
    if (place.ownWindow != 0 && place.ownWindow <= 0x7FFFFFFFull)
        return {static_cast<int>(place.ownWindow)};
    if (const int window = WindowNumber(place.windowId)) return {window};
    if (!place.libraryPrefix && place.controllingVt > 0) return {place.controllingVt};
    return {};
}

}  // namespace plat::braille
