/*
 * Turns a screen snapshot into text for standard error. VisibleRows keeps each row that has text,
 * converted from Windows-1252 to UTF-8, and MirrorUnseenScreen passes the result through
 * VisibleText before writing and flushing it.
 */
#include "platform/headless/headless_mirror.h"

#include <cstdio>
#include <string_view>

#include "platform/os/cp1252.h"
#include "platform/os/visible_text.h"

namespace plat::headless {

std::string VisibleRows(const ScreenSnapshot& screen) {
    std::string out;
    for (const auto& cells : screen.chars) {
        std::string_view row(reinterpret_cast<const char*>(cells), sizeof cells);
        std::size_t end = row.find_last_not_of(' ');
        // A row of blanks gives no line at all, so empty rows between text rows vanish from the
        // output.
        if (end == std::string_view::npos) continue;
        out += Cp1252ToUtf8(row.substr(0, end + 1));
        out += '\n';
    }
    return out;
}

void MirrorUnseenScreen(const ScreenSnapshot* screen) {
    if (!screen) return;
    std::string rows = VisibleText(VisibleRows(*screen));
    std::fwrite(rows.data(), 1, rows.size(), stderr);
    std::fflush(stderr);
}

}  // namespace plat::headless
