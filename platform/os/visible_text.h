// Text bound for a terminal or standard error, made harmless: every control character a terminal
// would obey (C0 but the line feed and the tab, DEL, the C1 controls, ESC above all) and every
// byte that is not well-formed UTF-8 is shown as a visible escape ("\x1B", "\u009D") instead of
// being sent. A file name, a message of a data file or a typed text can then neither set the
// terminal's title or clipboard nor move, hide or rewrite what is shown. Text that has been
// through the filter passes it again unchanged.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

std::string VisibleText(std::string_view utf8);

// The same without allocating, so that a signal handler may use it: the text is handed to
// `put` piece by piece.
using TextSink = void (*)(const char* bytes, std::size_t count, void* context);
void WriteVisibleText(std::string_view utf8, TextSink put, void* context);

}  // namespace plat
