// The desktop's "open": start a program, or open a document with the program the desktop
// associates with it (xdg-open).
#pragma once
#include <string>

#include "platform/os/messages.h"

namespace plat {

// `file` (a Windows or Linux path, or a bare program name looked up in PATH) is started with
// `parameters` as its one argument (none when empty), in `folder`. A file that exists and is not
// a program (executable, and a native binary or a "#!" script) is a document: it is handed to
// xdg-open, and the parameters are not used. The
// program is started directly with an argument vector, never through a shell, so no character
// of the file or the parameters has a meaning of its own. Does not wait for the program.
// False when it could not be started.
// The program inherits none of the console's open files: its standard streams are /dev/null and
// it runs in a session of its own.
bool ShellOpen(WindowHandle owner, const std::string& file, const std::string& parameters,
               const std::string& folder);

// `file` is a word the user typed, never a program to start: a file (in `folder` when relative)
// is handed to xdg-open by its full path, whatever it holds (an executable, a script), as is a
// link with a scheme ("mailto:x", "ftp://y"); anything else is refused (false) without starting
// anything.
bool ShellOpenDocument(WindowHandle owner, const std::string& file, const std::string& folder);

}  // namespace plat
