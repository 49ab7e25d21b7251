// Fonts, drawing, the caret, metrics, the clipboard, the small sounds and the message box: the
// checks and bookkeeping of the platform layer in front of the backend.
#include <array>
#include <string>

#include "platform/window/backend.h"
#include "platform/window/window.h"
#include "platform/window/window_internal.h"

namespace plat {
namespace {

// Font handles run from 1 to kMaxFonts, and handle 0 stands for the stock font.
constexpr std::size_t kMaxFonts = 32;

struct FontSlot {
    bool used = false;
    FontMetrics metrics;
};

struct Caret {
    WindowHandle window = 0;
    int width = 0, height = 0;
    int x = 0, y = 0;
    bool shown = false;
};

struct DrawingState {
    // Slot 0 is the stock fixed-pitch font, measured on first use.
    std::array<FontSlot, kMaxFonts + 1> fonts;
    Caret caret;
};

DrawingState& State() {
    // The state is made once and never destroyed, so calls made while static objects are being
    // destroyed still find it.
    static DrawingState* state = new DrawingState;
    return *state;
}

// A handle that is out of range or freed falls back to slot 0. For example, font 40, or font 3
// after DeleteFont(3), both give the stock font. Slot 0 is filled on first use with MakeFont(0, 0,
// 0, ""), letting the backend choose. Its result is not checked, so the slot keeps whatever
// MakeFont left in a default FontMetrics.
const FontMetrics& MetricsOf(FontHandle font) {
    DrawingState& s = State();
    if (font <= 0 || static_cast<std::size_t>(font) > kMaxFonts || !s.fonts[font].used) {
        font = 0;
    }
    FontSlot& slot = s.fonts[font];
    if (!slot.used) {
        FontMetrics m;
        internal::CurrentBackend().MakeFont(0, 0, 0, "", m);
        slot.metrics = m;
        slot.used = true;
    }
    return slot.metrics;
}

void ReportCaret() {
    const Caret& c = State().caret;
    internal::CurrentBackend().ShowCaret(c.window, c.shown,
                                         Rect{c.x, c.y, c.x + c.width, c.y + c.height});
}

}  // namespace

// ---- fonts and drawing -----------------------------------------------------------------------

FontHandle CreateFont(int height, int width, int weight, const char* face) {
    DrawingState& s = State();
    // The search takes the first free slot from 1 up. A backend failure returns 0 without claiming
    // the slot. When all kMaxFonts slots are used, the result is also 0.
    for (std::size_t i = 1; i <= kMaxFonts; ++i) {
        if (s.fonts[i].used) continue;
        FontMetrics m;
        if (!internal::CurrentBackend().MakeFont(height, width, weight, face ? face : "", m)) {
            return 0;
        }
        s.fonts[i].used = true;
        s.fonts[i].metrics = m;
        return static_cast<FontHandle>(i);
    }
    return 0;
}

void DeleteFont(FontHandle font) {
    // Handle 0 is ignored, so the stock font is never freed. A deleted slot keeps its old metrics
    // but is marked unused.
    if (font <= 0 || static_cast<std::size_t>(font) > kMaxFonts) return;
    State().fonts[font].used = false;
}

FontMetrics GetFontMetrics(FontHandle font) {
    return MetricsOf(font);
}

void DrawText(WindowHandle window, FontHandle font, int x, int y, const std::uint8_t* bytes,
              std::size_t count, Colour text, Colour background) {
    // Drawing needs a live window. A null buffer is allowed only when count is 0.
    if (!IsWindow(window) || (!bytes && count > 0)) return;
    internal::CurrentBackend().DrawText(window, MetricsOf(font), x, y, bytes, count, text,
                                        background);
}

void CopyPixels(WindowHandle window, const Rect& from, int toX, int toY) {
    if (IsWindow(window)) internal::CurrentBackend().CopyPixels(window, from, toX, toY);
}

void FillRect(WindowHandle window, const Rect& area, Colour colour) {
    if (IsWindow(window)) internal::CurrentBackend().FillRect(window, area, colour);
}

bool CaptureClient(WindowHandle window, int width, int height) {
    // A width or height of zero or less is rejected before the backend is asked.
    if (!IsWindow(window) || width <= 0 || height <= 0) return false;
    return internal::CurrentBackend().CaptureClient(window, width, height);
}

void ShowCaptureStretched(WindowHandle window, const Rect& source, const Rect& destination) {
    if (IsWindow(window))
        internal::CurrentBackend().ShowCaptureStretched(window, source, destination);
}

void ReleaseCapture(WindowHandle window) {
    // This call is not checked with IsWindow, so the release reaches the backend even for a window
    // that no longer exists.
    internal::CurrentBackend().ReleaseCapture(window);
}

// ---- caret -----------------------------------------------------------------------------------

void CreateCaret(WindowHandle window, int width, int height) {
    if (!IsWindow(window)) return;
    Caret& c = State().caret;
    // Only one caret exists. A new one replaces the caret of any other window, keeps the last
    // position and starts hidden.
    c = Caret{window, width, height, c.x, c.y, false};
    ReportCaret();
}

void SetCaretPos(int x, int y) {
    Caret& c = State().caret;
    c.x = x;
    c.y = y;
    // The position is remembered even when there is no caret, and it is reported only once a caret
    // exists.
    if (c.window) ReportCaret();
}

void ShowCaret(WindowHandle window) {
    Caret& c = State().caret;
    // Only the window that owns the caret can show it.
    if (c.window == 0 || c.window != window) return;
    c.shown = true;
    ReportCaret();
}

void DestroyCaret() {
    Caret& c = State().caret;
    if (c.window == 0) return;
    // Reporting with window 0 tells the backend that there is no caret.
    c.window = 0;
    c.shown = false;
    ReportCaret();
}

void internal::ForgetCaretOf(WindowHandle window) {
    // A caret that belongs to another window is left alone.
    if (State().caret.window == window) DestroyCaret();
}

// ---- metrics, clipboard, sounds, message box -------------------------------------------------

int SystemMetric(Metric metric) {
    return internal::CurrentBackend().SystemMetric(metric);
}

Rect WorkArea() {
    return internal::CurrentBackend().WorkArea();
}

bool SetClipboardText(const std::string& text) {
    return internal::CurrentBackend().SetClipboardText(text);
}

bool GetClipboardText(std::string& text, bool& has) {
    return internal::CurrentBackend().GetClipboardText(text, has);
}

void MessageBeep() {
    internal::CurrentBackend().Beep();
}

bool PlayMemorySoundLooped(const std::uint8_t* image, std::size_t size) {
    // A null or empty image is refused before the backend is asked.
    if (!image || size == 0) return false;
    return internal::CurrentBackend().PlayLooped(image, size);
}

void StopMemorySound() {
    internal::CurrentBackend().StopSound();
}

bool KeyReleasesReported() {
    return internal::CurrentBackend().ReportsKeyReleases();
}

std::uint64_t ShownWindowX11Id() {
    return internal::CurrentBackend().X11WindowId();
}

void ShowMessage(const std::string& text) {
    internal::CurrentBackend().ShowMessage(text);
}

}  // namespace plat
