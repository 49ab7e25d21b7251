// A file that must not outlive an interrupted process: a half-written temporary. While one is
// named here, a signal that ends the process (SIGINT, SIGTERM, SIGHUP, SIGQUIT, and the fatal
// ones such as SIGABRT after an allocation failure) removes it first and then ends the process
// by that signal, at once: a half-done job is not finished after a request to stop. A signal
// that was ignored stays ignored. The backends that catch those signals themselves (the
// terminal) call RemoveDoomedFile from their handlers and end the process there and then while
// DoomedFileNamed() is true.
#pragma once
#include <string>

namespace plat {

// One file at a time; naming another replaces the first. False when the path is too long to be
// kept (the file then survives a signal, as before).
bool DoomOnSignal(const std::string& path);
// The file is finished (renamed or removed): a signal leaves things alone again.
void SpareOnSignal();
bool DoomedFileNamed();
// Removes the file named, if any; safe in a signal handler.
void RemoveDoomedFile();

}  // namespace plat
