// What every backend writes when the process ends, for tests and for a user who wants to see
// what the console last showed:
//   KELMAR_SCREEN_DUMP=FILE     the 25 screen rows (UTF-8) and a line "cursor COLUMN ROW";
//   KELMAR_CLIPBOARD_DUMP=FILE  the clipboard's text (UTF-8), empty when it holds none.
#pragma once
#include <string>

#include "platform/os/process.h"

namespace plat::internal {

// `screen` is nullptr when the console never had a screen (blank rows, cursor 1 1).
std::string ScreenDumpText(const ScreenSnapshot* screen);
// Writes the dumps that the environment asks for; `clipboard` is Windows-1252.
void WriteEndDumps(const ScreenSnapshot* screen, const std::string& clipboard);

}  // namespace plat::internal
