// The controlling terminal of the terminal backend (platform/terminal/backend_terminal_tty.cpp).
#pragma once
#include <string>

namespace plat::term {

// Opens /dev/tty in raw mode on the alternate screen and asks for the kitty keyboard protocol.
// From then on the terminal is restored on every way the process ends: RestoreTerminal (called
// when the backend has its last word), and the signals that end a process. SIGINT, SIGTERM,
// SIGHUP and SIGQUIT are first left to the program (TakeEndingSignal) for a second; a second
// signal, or a program that has not taken the first by then (one still starting), ends it.
bool OpenTerminal(std::string& why);
void RestoreTerminal();  // safe in a signal handler; does nothing the second time
void WriteTerminal(const std::string& bytes);
// Waits up to timeoutMs (0: not at all) for bytes from the terminal or a wake-up, and appends
// what came. `hungUp`: the terminal is gone.
bool ReadTerminal(std::string& out, int timeoutMs, bool& hungUp);
// Ends a ReadTerminal wait from any thread.
void WakeTerminalWait();
// The ending signal that came, 0 when none; taken once.
int TakeEndingSignal();
// The exit status of a program that ends on that signal.
int EndingExitStatus(int signal);
// True once after the terminal's size changed.
bool TakeResize();
bool TerminalSize(int& columns, int& rows);

}  // namespace plat::term
