// The terminal backend (see backend_terminal.h): the window's client area is a grid of 80 by 25
// cells kept here; drawing changes the grid, and what changed is written to the terminal
// whenever the program looks for input, sleeps or waits, in runs of 24-bit colour.
#include "platform/terminal/backend_terminal.h"

#include <array>
#include <chrono>
#include <csignal>
#include <thread>

#include "platform/os/cp1252.h"
#include "platform/os/visible_text.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/terminal/backend_terminal_tty.h"
#include "platform/window/backend_wake.h"
#include "platform/window/end_dumps.h"
#include "platform/window/held_input.h"

namespace plat::term {
namespace {

constexpr int kColumns = 80, kRows = 25;
// A lone ESC is the Esc key when nothing follows it this soon.
constexpr int kEscapeWaitMs = 30;
constexpr int kWaitSliceMs = 500;
// How long the terminal gets to answer whether it reports key releases.
constexpr int kReplyWaitMs = 300;
constexpr char kTooSmall[] =
    "O terminal \xe9 pequeno demais: o console precisa de 80 colunas e 25 linhas.";
constexpr char kBase64[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

struct Cell {
    std::uint8_t byte = ' ';
    Colour text{192, 192, 192};
    Colour back{};
    bool operator==(const Cell&) const = default;
};

using Grid = std::array<Cell, kColumns * kRows>;

std::string Base64(const std::string& bytes) {
    std::string out;
    std::size_t i = 0;
    for (; i + 2 < bytes.size(); i += 3) {
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (static_cast<unsigned char>(bytes[i + 1]) << 8) |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kBase64[(v >> s) & 63];
    }
    if (i < bytes.size()) {
        const bool two = i + 1 < bytes.size();
        const unsigned v = (static_cast<unsigned char>(bytes[i]) << 16) |
                           (two ? static_cast<unsigned char>(bytes[i + 1]) << 8 : 0);
        out += kBase64[(v >> 18) & 63];
        out += kBase64[(v >> 12) & 63];
        out += two ? kBase64[(v >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

std::string Colours(const Cell& c) {
    auto rgb = [](const Colour& k) {
        return std::to_string(k.r) + ";" + std::to_string(k.g) + ";" + std::to_string(k.b);
    };
    return "\x1b[38;2;" + rgb(c.text) + ";48;2;" + rgb(c.back) + "m";
}

// The glyph of a byte; control codes and the undefined bytes show as a blank.
std::string Glyph(std::uint8_t byte) {
    const char32_t cp = Cp1252ToCodePoint(byte);
    if (cp < 32 || (cp >= 0x7F && cp < 0xA0)) return " ";
    return Cp1252ToUtf8(std::string(1, static_cast<char>(byte)));
}

std::string MoveTo(int column, int row) {
    return "\x1b[" + std::to_string(row + 1) + ";" + std::to_string(column + 1) + "H";
}

bool Inside(int x, int y) {
    return x >= 0 && x < kColumns && y >= 0 && y < kRows;
}

class TerminalBackend final : public internal::Backend {
public:
    TerminalBackend() : watcher_([] { WakeTerminalWait(); }) { TerminalSize(columns_, rows_); }
    ~TerminalBackend() override { RestoreTerminal(); }

    const char* Name() const override { return "terminal"; }

    // ---- time ----
    std::uint64_t TickCount() override {
        return static_cast<std::uint64_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                              std::chrono::steady_clock::now().time_since_epoch())
                                              .count());
    }
    void Sleep(unsigned milliseconds) override {
        Present();
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }
    LocalTime Now() override { return internal::ToLocalTime(std::chrono::system_clock::now()); }

    // ---- input ----
    void LookForInput(bool) override {
        Read(0);
        Deliver();
        Present();
        effects_.CloseIfSilent();
    }
    void WaitForInput(std::uint64_t wakeAt) override {
        Present();
        watcher_.Arm();
        Read(keys_.Waiting()
                 ? kEscapeWaitMs
                 : static_cast<int>(internal::SliceBefore(TickCount(), wakeAt, kWaitSliceMs)));
        watcher_.Disarm();
    }

    // ---- windows ----
    void ShowWindow(WindowHandle window, const Rect&, const std::string&) override {
        window_ = window;
        grid_.fill(Cell{});
        redrawAll_ = true;
    }
    void HideWindow(WindowHandle window) override {
        if (window != window_) return;
        window_ = 0;
        grid_.fill(Cell{});
        caretVisible_ = false;
        redrawAll_ = true;
    }
    void SetCaption(WindowHandle, const std::string&) override {}
    // The grid is never smaller than the console's, whatever the terminal's size: a smaller
    // terminal shows a message instead until it grows.
    int SystemMetric(Metric metric) override {
        switch (metric) {
            case Metric::ScreenWidth:
                return std::max(kColumns, columns_);
            case Metric::ScreenHeight:
                return std::max(kRows, rows_);
            default:
                return 0;
        }
    }
    Rect WorkArea() override {
        return Rect{0, 0, SystemMetric(Metric::ScreenWidth), SystemMetric(Metric::ScreenHeight)};
    }
    bool MakeFont(int, int, int, const std::string&, FontMetrics& m) override {
        m = FontMetrics{1, 1, 0, 0, 0};
        return true;
    }

    // ---- drawing ----
    void DrawText(WindowHandle window, const FontMetrics&, int x, int y, const std::uint8_t* bytes,
                  std::size_t count, Colour text, Colour background) override {
        if (window != window_) return;
        for (std::size_t i = 0; i < count; ++i) {
            const int cx = x + static_cast<int>(i);
            if (Inside(cx, y)) grid_[y * kColumns + cx] = Cell{bytes[i], text, background};
        }
    }
    void CopyPixels(WindowHandle window, const Rect& from, int toX, int toY) override {
        if (window != window_) return;
        const Grid before = grid_;
        for (int y = from.top; y < from.bottom; ++y) {
            for (int x = from.left; x < from.right; ++x) {
                const int tx = toX + (x - from.left), ty = toY + (y - from.top);
                if (Inside(x, y) && Inside(tx, ty))
                    grid_[ty * kColumns + tx] = before[y * kColumns + x];
            }
        }
    }
    void FillRect(WindowHandle window, const Rect& area, Colour colour) override {
        if (window != window_) return;
        for (int y = std::max(0, area.top); y < std::min(kRows, area.bottom); ++y) {
            for (int x = std::max(0, area.left); x < std::min(kColumns, area.right); ++x) {
                grid_[y * kColumns + x] = Cell{' ', colour, colour};
            }
        }
    }
    // No pointer, so no magnifier.
    bool CaptureClient(WindowHandle, int, int) override { return false; }
    void ShowCaptureStretched(WindowHandle, const Rect&, const Rect&) override {}
    void ReleaseCapture(WindowHandle) override {}
    void ShowCaret(WindowHandle window, bool visible, const Rect& where) override {
        caretVisible_ = window != 0 && window == window_ && visible;
        caretX_ = where.left;
        caretY_ = where.top;
    }

    // ---- clipboard, sounds, message box ----
    // The clipboard lives in the process; a terminal that takes OSC 52 gets a copy for the
    // desktop's.
    bool SetClipboardText(const std::string& text) override {
        clipboard_ = text;
        hasClipboard_ = true;
        WriteTerminal("\x1b]52;c;" + Base64(Cp1252ToUtf8(text)) + "\x07");
        return true;
    }
    bool GetClipboardText(std::string& text, bool& has) override {
        has = hasClipboard_;
        text = hasClipboard_ ? clipboard_ : std::string();
        return true;
    }
    void Beep() override {
        if (!effects_.Beep()) WriteTerminal("\x07");
    }
    bool PlayLooped(const std::uint8_t* image, std::size_t size) override {
        return effects_.PlayLooped(image, size);
    }
    void StopSound() override { effects_.Stop(); }
    // Under the grid when the terminal has room for it, else on its last row until the next
    // full redraw.
    void ShowMessage(const std::string& text) override {
        Present();
        const int row = rows_ > kRows ? kRows : std::max(0, rows_ - 1);
        WriteTerminal(MoveTo(0, row) + "\x1b[0m\x1b[2K" + VisibleText(Cp1252ToUtf8(text)));
        if (rows_ <= kRows) redrawAll_ = true;
    }
    bool ReportsKeyReleases() override {
        const auto until = TickCount() + kReplyWaitMs;
        while (!keys_.KittyReplied() && !keys_.AttributesReplied() && TickCount() < until) {
            Read(static_cast<int>(until - TickCount()));
        }
        return keys_.KittyReplied();
    }

    // ---- the end ----
    void ProcessEnding(const ScreenSnapshot* screen) override {
        Present();
        effects_.Stop();
        RestoreTerminal();
        internal::WriteEndDumps(screen, hasClipboard_ ? clipboard_ : std::string());
    }

private:
    // Takes what the terminal sent within the time given, and the signals and size changes.
    void Read(int timeoutMs) {
        if (const int signal = TakeEndingSignal()) {
            // A SIGINT comes from elsewhere and ends the program as Ctrl+Break does.
            ExitProcess(EndingExitStatus(signal));
        }
        if (TakeResize()) {
            TerminalSize(columns_, rows_);
            redrawAll_ = true;
        }
        std::string bytes;
        bool hungUp = false;
        const bool got = ReadTerminal(bytes, timeoutMs, hungUp);
        if (hungUp) ExitProcess(128 + SIGHUP);
        const auto now = TickCount();
        if (got) {
            keys_.Feed(bytes);
            lastByte_ = now;
            for (std::string more; ReadTerminal(more, 0, hungUp); more.clear()) keys_.Feed(more);
        } else if (keys_.Waiting() && now - lastByte_ >= kEscapeWaitMs) {
            keys_.Timeout();
        }
    }

    // What was typed or pasted is held here and handed over as the program's key queue drains,
    // so that a paste longer than the queue arrives whole.
    void Deliver() {
        for (const InputEvent& e : keys_.Take()) held_.Hold(e);
        held_.DeliverWhatFits();
    }

    // What changed since the last time, cell by cell, in runs that share their colours.
    void Present() {
        const bool fits = columns_ >= kColumns && rows_ >= kRows;
        std::string out;
        if (!fits) {
            if (!tooSmallShown_) {
                out = "\x1b[0m\x1b[2J\x1b[H\x1b[?25l" + Cp1252ToUtf8(kTooSmall);
                WriteTerminal(out);
            }
            tooSmallShown_ = true;
            redrawAll_ = true;
            return;
        }
        tooSmallShown_ = false;
        if (redrawAll_) {
            out += "\x1b[0m\x1b[2J";
            shownValid_ = false;
            redrawAll_ = false;
        }
        AppendChanges(out);
        std::string cursor;
        AppendCursor(cursor);
        if (out.empty() && cursor == lastCursor_) return;
        WriteTerminal(out + cursor);
        lastCursor_ = cursor;
    }

    void AppendChanges(std::string& out) {
        bool placed = false;
        const Cell* colours = nullptr;
        for (int y = 0; y < kRows; ++y) {
            placed = false;
            for (int x = 0; x < kColumns; ++x) {
                const Cell& c = grid_[y * kColumns + x];
                Cell& s = shown_[y * kColumns + x];
                if (shownValid_ && c == s) {
                    placed = false;
                    continue;
                }
                if (!placed) out += MoveTo(x, y);
                if (!colours || colours->text != c.text || colours->back != c.back) {
                    out += Colours(c);
                }
                colours = &c;
                out += Glyph(c.byte);
                s = c;
                placed = true;
            }
        }
        shownValid_ = true;
    }

    void AppendCursor(std::string& out) {
        if (caretVisible_ && Inside(caretX_, caretY_)) {
            out += MoveTo(caretX_, caretY_) + "\x1b[?25h";
        } else {
            out += "\x1b[?25l";
        }
    }

    internal::PostWatcher watcher_;
    KeyDecoder keys_;
    internal::HeldInput held_;
    sdl::SoundEffects effects_;
    int columns_ = kColumns, rows_ = kRows;
    WindowHandle window_ = 0;
    Grid grid_{};
    Grid shown_{};
    bool shownValid_ = false;
    bool redrawAll_ = true;
    bool tooSmallShown_ = false;
    std::string lastCursor_;
    bool caretVisible_ = false;
    int caretX_ = 0, caretY_ = 0;
    std::uint64_t lastByte_ = 0;
    std::string clipboard_;
    bool hasClipboard_ = false;
};

}  // namespace

std::unique_ptr<internal::Backend> MakeBackend(std::string& why) {
    if (!OpenTerminal(why)) return nullptr;
    return std::make_unique<TerminalBackend>();
}

}  // namespace plat::term
