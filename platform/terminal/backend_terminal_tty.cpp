// The controlling terminal: raw mode, and its restoration on every way the process ends. The
// restoring bytes and the saved settings are kept ready in plain memory, so that a signal
// handler can put the terminal back with write and tcsetattr alone (both safe there).
#include "platform/terminal/backend_terminal_tty.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstring>

#include "platform/os/doomed_file.h"
#include "platform/os/screen_readers.h"
#include "platform/os/visible_text.h"

namespace plat::term {
namespace {

// Leaves the kitty keyboard mode, xterm's modifyOtherKeys, bracketed paste, colours, the hidden
// cursor and the alternate screen, in the reverse order of kEnter.
// The grid is wiped before the alternate screen is left: a terminal without one (the Linux
// console, a screen reader's own terminal emulation) would otherwise keep our last screen under
// the shell's next lines, and a screen reader would read it out again once we are gone.
constexpr char kLeave[] = "\x1b[<u\x1b[>4;0m\x1b[?2004l\x1b[0m\x1b[?25h\x1b[H\x1b[2J\x1b[?1049l";
// The alternate screen, a hidden cursor, bracketed paste (a pasted text comes marked, so that it
// is taken as text and never as keys), modifyOtherKeys (for terminals that have it instead of
// the kitty protocol: tmux with extended-keys), the kitty flags (disambiguate, event types, all
// keys as escape codes, associated text), then the queries: the kitty flags and the device
// attributes that every terminal answers.
constexpr char kEnter[] = "\x1b[?1049h\x1b[?25l\x1b[?2004h\x1b[>4;1m\x1b[>27u\x1b[?u\x1b[c";

constexpr int kFatalSignals[] = {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
constexpr int kEndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// What the program writes to standard error while it draws on the same terminal: kept here and
// written out once the terminal is given back, so that it neither garbles the grid nor is lost.
constexpr std::size_t kErrorsKept = 16384;

struct TtyState {
    int fd = -1;
    int wakeRead = -1, wakeWrite = -1;
    int errorsRead = -1, savedError = -1;
    char errors[kErrorsKept];
    std::size_t errorsHeld = 0;
    termios saved{};
    std::atomic<bool> raw{false};
    std::atomic<int> pendingSignal{0};
    std::atomic<bool> resized{false};
};

TtyState& Tty() {
    static TtyState* state = new TtyState;
    return *state;
}

void WriteAll(int fd, const char* bytes, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(fd, bytes, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;  // the terminal is gone: nothing to restore
        bytes += w;
        n -= static_cast<std::size_t>(w);
    }
}

void Wake() {
    const char byte = 'w';
    const int saved = errno;
    if (Tty().wakeWrite >= 0) (void)!::write(Tty().wakeWrite, &byte, 1);
    errno = saved;
}

void SetFlags(int fd, int flags) {
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | flags);
    ::fcntl(fd, F_SETFD, FD_CLOEXEC);
}

// Standard error goes into a pipe while it is the terminal. The pipe does not block a writer: a
// message that finds it full is lost rather than the program stopped.
void HoldErrors(TtyState& t) {
    if (!::isatty(STDERR_FILENO)) return;
    int fds[2];
    if (::pipe(fds) != 0) return;
    t.savedError = ::dup(STDERR_FILENO);
    if (t.savedError < 0 || ::dup2(fds[1], STDERR_FILENO) < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return;
    }
    ::close(fds[1]);
    SetFlags(fds[0], O_NONBLOCK);
    ::fcntl(STDERR_FILENO, F_SETFL, ::fcntl(STDERR_FILENO, F_GETFL) | O_NONBLOCK);
    ::fcntl(t.savedError, F_SETFD, FD_CLOEXEC);
    t.errorsRead = fds[0];
}

// Safe in a signal handler: read and write only.
void DrainErrors(TtyState& t) {
    if (t.errorsRead < 0) return;
    char chunk[512];
    ssize_t n;
    while ((n = ::read(t.errorsRead, chunk, sizeof chunk)) > 0) {
        const std::size_t room = kErrorsKept - t.errorsHeld;
        const std::size_t take =
            static_cast<std::size_t>(n) < room ? static_cast<std::size_t>(n) : room;
        std::memcpy(t.errors + t.errorsHeld, chunk, take);
        t.errorsHeld += take;
    }
}

void PutError(const char* bytes, std::size_t count, void*) {
    WriteAll(STDERR_FILENO, bytes, count);
}

// What was held goes to the terminal through the filter every message to it passes: a file name
// or a message of a data file must not become an escape sequence the terminal obeys.
void GiveBackErrors(TtyState& t) {
    if (t.savedError < 0) return;
    DrainErrors(t);
    ::dup2(t.savedError, STDERR_FILENO);
    WriteVisibleText(std::string_view(t.errors, t.errorsHeld), PutError, nullptr);
    t.errorsHeld = 0;
}

void DieOf(int signal) {
    plat::RemoveDoomedFile();
    RestoreTerminal();
    plat::GiveScreenReaderBack();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

// The exit status of a program ended by an ending signal: Ctrl+Break's for SIGINT (at the
// terminal Ctrl+C is a key in raw mode, so a SIGINT comes from elsewhere), the shell's 128 + N
// for the others.
int EndingStatus(int signal) {
    return signal == SIGINT ? 255 : 128 + signal;
}

// How long the program has to take an ending signal in its input loop before it is ended here.
// The loop looks every few milliseconds when it runs; a program still starting (loading voices,
// slow under a sanitizer on a busy machine) must not make the user wait for it.
constexpr unsigned kEndingGraceSeconds = 1;

// The grace ran out: the terminal is put back and the program ends with the status the input
// loop would have given it, without its end dumps.
void OnEndingGraceOver(int) {
    const int signal = Tty().pendingSignal.load();
    if (signal == 0) return;
    plat::RemoveDoomedFile();
    RestoreTerminal();
    ::_exit(EndingStatus(signal));
}

// The first ending signal asks the program to end in order (LookForInput sees it) within the
// grace; a second one, or a program that does not look in time, ends it here. So does the first
// while a half-written file is named: the job is stopped at once rather than finished and its
// file put in place.
void OnEndingSignal(int signal) {
    if (plat::DoomedFileNamed()) DieOf(signal);
    int none = 0;
    if (!Tty().pendingSignal.compare_exchange_strong(none, signal)) DieOf(signal);
    ::alarm(kEndingGraceSeconds);
    Wake();
}

void OnResize(int) {
    Tty().resized = true;
    Wake();
}

void Install(int signal, void (*handler)(int)) {
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    sigaction(signal, &action, nullptr);
}

bool MakeWakePipe(TtyState& t) {
    int fds[2];
    if (::pipe(fds) != 0) return false;
    for (int fd : fds) SetFlags(fd, O_NONBLOCK);
    t.wakeRead = fds[0];
    t.wakeWrite = fds[1];
    return true;
}

}  // namespace

bool OpenTerminal(std::string& why) {
    TtyState& t = Tty();
    if (t.fd >= 0) return true;
    if (!::isatty(STDIN_FILENO)) {
        why = "standard input is not a terminal";
        return false;
    }
    const int fd = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 || ::tcgetattr(fd, &t.saved) != 0 || !MakeWakePipe(t)) {
        why = std::string("the terminal cannot be opened (") + std::strerror(errno) + ")";
        if (fd >= 0) ::close(fd);
        return false;
    }
    t.fd = fd;
    termios raw = t.saved;
    raw.c_iflag &= ~static_cast<tcflag_t>(BRKINT | ICRNL | INPCK | ISTRIP | IXON | INLCR | IGNCR);
    raw.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    raw.c_cflag |= CS8;
    raw.c_lflag &= ~static_cast<tcflag_t>(ECHO | ICANON | IEXTEN | ISIG);
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    for (int s : kEndingSignals) Install(s, OnEndingSignal);
    Install(SIGALRM, OnEndingGraceOver);
    for (int s : kFatalSignals) Install(s, DieOf);
    Install(SIGWINCH, OnResize);
    ::tcsetattr(fd, TCSAFLUSH, &raw);
    t.raw = true;
    HoldErrors(t);
    WriteAll(fd, kEnter, sizeof kEnter - 1);
    return true;
}

void RestoreTerminal() {
    TtyState& t = Tty();
    if (!t.raw.exchange(false)) return;
    WriteAll(t.fd, kLeave, sizeof kLeave - 1);
    ::tcsetattr(t.fd, TCSAFLUSH, &t.saved);
    GiveBackErrors(t);
}

void WriteTerminal(const std::string& bytes) {
    if (Tty().raw) WriteAll(Tty().fd, bytes.data(), bytes.size());
}

bool ReadTerminal(std::string& out, int timeoutMs, bool& hungUp) {
    TtyState& t = Tty();
    hungUp = false;
    pollfd fds[2] = {{t.fd, POLLIN, 0}, {t.wakeRead, POLLIN, 0}};
    const int ready = ::poll(fds, 2, timeoutMs);
    if (ready <= 0) return false;
    char drain[64];
    while (::read(t.wakeRead, drain, sizeof drain) > 0) {
    }
    DrainErrors(t);
    if (!(fds[0].revents & (POLLIN | POLLHUP | POLLERR))) return false;
    char buffer[4096];
    const ssize_t n = ::read(t.fd, buffer, sizeof buffer);
    if (n > 0) {
        out.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    hungUp = n == 0 || (n < 0 && errno != EINTR && errno != EAGAIN);
    return false;
}

void WakeTerminalWait() {
    Wake();
}

int TakeEndingSignal() {
    const int signal = Tty().pendingSignal.exchange(0);
    // Taken in time: the program ends in order, however long its end takes.
    if (signal != 0) ::alarm(0);
    return signal;
}

int EndingExitStatus(int signal) {
    return EndingStatus(signal);
}

bool TakeResize() {
    return Tty().resized.exchange(false);
}

bool TerminalSize(int& columns, int& rows) {
    winsize size{};
    if (::ioctl(Tty().fd, TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return false;
    columns = size.ws_col;
    rows = size.ws_row;
    return true;
}

bool HaveTerminal() {
    return ::isatty(STDIN_FILENO) != 0;
}

}  // namespace plat::term
