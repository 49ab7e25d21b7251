/*
 * Writes, as the process ends, the files the environment asks for: a text copy of the last console
 * screen and a copy of the clipboard. ScreenDumpText turns each row of Windows-1252 cells into a
 * UTF-8 line and adds the cursor position. WriteEndDumps looks up each path and hands the text to
 * WriteFile, which reports a failure on stderr.
 */
#include "platform/window/end_dumps.h"

#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "platform/os/cp1252.h"
#include "platform/os/visible_text.h"

namespace plat::internal {
namespace {

constexpr int kRows = 25, kColumns = 80;

bool WriteFile(const char* path, const std::string& content) {
    std::FILE* f = std::fopen(path, "wb");
    bool ok = f != nullptr;
    if (f) {
        ok = std::fwrite(content.data(), 1, content.size(), f) == content.size();
        // The file is closed even after a short write, and a failing close also makes the result
        // false.
        ok = std::fclose(f) == 0 && ok;
    }
    if (!ok) std::fprintf(stderr, "cannot write %s\n", VisibleText(path).c_str());
    return ok;
}

}  // namespace

std::string ScreenDumpText(const ScreenSnapshot* screen) {
    std::string out;
    for (int row = 0; row < kRows; ++row) {
        if (screen) {
            out += Cp1252ToUtf8(
                std::string_view(reinterpret_cast<const char*>(screen->chars[row]), kColumns));
        } else {
            out += std::string(kColumns, ' ');
        }
        out += '\n';
    }
    const int column = screen ? screen->cursorColumn : 1;
    const int row = screen ? screen->cursorRow : 1;
    out += "cursor " + std::to_string(column) + " " + std::to_string(row) + "\n";
    return out;
}

void WriteEndDumps(const ScreenSnapshot* screen, const std::string& clipboard) {
    if (const char* path = std::getenv("KELMAR_SCREEN_DUMP"); path && *path) {
        WriteFile(path, ScreenDumpText(screen));
    }
    if (const char* path = std::getenv("KELMAR_CLIPBOARD_DUMP"); path && *path) {
        WriteFile(path, Cp1252ToUtf8(clipboard));
    }
}

}  // namespace plat::internal
