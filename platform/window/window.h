// Windows, drawing, fonts, caret, metrics, clipboard and the small sounds of the console.
//
// The console core calls only these functions; each backend (headless, SDL2, terminal) provides
// them in a file of its own. Coordinates are client-area pixels.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os/messages.h"

namespace plat {

using WindowProc = LResult (*)(WindowHandle, std::uint32_t, WParam, LParam);

struct Rect {
    int left = 0, top = 0, right = 0, bottom = 0;
};

struct Colour {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Colour&) const = default;
};

struct MinMaxInfo {
    int maxWidth = 0, maxHeight = 0;  // size when maximised
    int minTrackWidth = 0, minTrackHeight = 0;
    int maxTrackWidth = 0, maxTrackHeight = 0;
};

// ---- classes and windows ----------------------------------------------------------------------
// A class names a window procedure and a background colour.
bool RegisterWindowClass(const char* className, WindowProc proc, Colour background);

// Creates a top-level window. The procedure receives kMsgGetMinMaxInfo and kMsgCreate before this
// returns (synchronously), then the window is shown (maximised or not) and focused, which sends
// kMsgSetFocus. Returns 0 on failure.
WindowHandle CreateWindow(const char* className, const char* caption, int outerWidth,
                          int outerHeight, bool maximised);
// Sends kMsgDestroy to the current procedure, then the window is gone.
void DestroyWindow(WindowHandle window);
// Replaces the window procedure (detaching the console leaves DefaultWindowProc).
void SetWindowProc(WindowHandle window, WindowProc proc);
// What the platform does with a message nobody handles: kMsgClose destroys the window, a
// system key Alt+F4 posts kMsgClose, kMsgPaint validates, everything else returns 0.
LResult DefaultWindowProc(WindowHandle window, std::uint32_t id, WParam wparam, LParam lparam);
void SetWindowCaption(WindowHandle window, const char* caption);
// The Close item of the window menu (the console disables nothing by default).
void EnableCloseMenuItem(WindowHandle window, bool enabled);
Rect WindowRect(WindowHandle window);  // outer rectangle in screen pixels
Rect ClientRect(WindowHandle window);
WindowHandle ActiveWindow();
bool IsWindow(WindowHandle window);

// ---- painting ---------------------------------------------------------------------------------
// Marks an area (nullptr: the whole client area) for repaint.
void InvalidateRect(WindowHandle window, const Rect* area, bool erase);
// Sends kMsgPaint at once when part of the window is marked.
void UpdateWindow(WindowHandle window);
// Inside the kMsgPaint handler: the area to paint. The mark is cleared here, so that what the
// handler itself marks asks for another paint. With erase requested the area is first filled
// with the class background.
Rect BeginPaint(WindowHandle window);
void EndPaint(WindowHandle window);

// ---- drawing (directly into the window, inside or outside a paint request) --------------------
using FontHandle = int;  // 0: the stock fixed-pitch system font

struct FontMetrics {
    int averageWidth = 0;
    int height = 0;
    int externalLeading = 0;
    int ascent = 0;
    int overhang = 0;
};

// Width or height 0 lets the platform choose. Returns 0 when no font can be made.
FontHandle CreateFont(int height, int width, int weight, const char* face);
void DeleteFont(FontHandle font);
FontMetrics GetFontMetrics(FontHandle font);

// Draws count bytes (Windows-1252) starting at pixel x, y, each in one cell of the font's average
// width, with an opaque background.
void DrawText(WindowHandle window, FontHandle font, int x, int y, const std::uint8_t* bytes,
              std::size_t count, Colour text, Colour background);
// Copies the pixels of `from` so that its top-left corner lands on toX, toY.
void CopyPixels(WindowHandle window, const Rect& from, int toX, int toY);
void FillRect(WindowHandle window, const Rect& area, Colour colour);

// The magnifier: take a snapshot of the client area (width x height from its top-left corner),
// show a part of it stretched over a rectangle of the client area, and let it go.
bool CaptureClient(WindowHandle window, int width, int height);
void ShowCaptureStretched(WindowHandle window, const Rect& source, const Rect& destination);
void ReleaseCapture(WindowHandle window);

// ---- caret ------------------------------------------------------------------------------------
void CreateCaret(WindowHandle window, int width, int height);
void SetCaretPos(int x, int y);
void ShowCaret(WindowHandle window);
void DestroyCaret();

// ---- metrics ----------------------------------------------------------------------------------
enum class Metric { FrameWidth, FrameHeight, CaptionHeight, ScreenWidth, ScreenHeight };
int SystemMetric(Metric metric);
Rect WorkArea();  // the screen less the task bar

// ---- clipboard (plain text, Windows-1252 bytes) ------------------------------------------------
// Both return false when the clipboard cannot be opened. GetClipboardText gives false in `has`
// when the clipboard holds no text.
bool SetClipboardText(const std::string& text);
bool GetClipboardText(std::string& text, bool& has);

// ---- sounds -----------------------------------------------------------------------------------
void MessageBeep();
// Plays a RIFF/WAVE image from memory, asynchronously, over and over until StopMemorySound.
// The image must stay alive until then.
bool PlayMemorySoundLooped(const std::uint8_t* image, std::size_t size);
void StopMemorySound();

// ---- keyboard ---------------------------------------------------------------------------------
// False when the keyboard only tells that keys were pressed, not when they are released (a
// terminal without the kitty keyboard protocol): chords of keys held together cannot be typed.
bool KeyReleasesReported();
// The X window id of the console's window when it is a window of its own on X (0 otherwise): a
// Braille display's server knows the window by it.
std::uint64_t ShownWindowX11Id();

// ---- message box ------------------------------------------------------------------------------
// Shows a text to the user and waits until it is acknowledged (headless: written to standard
// error and returns at once).
void ShowMessage(const std::string& text);

}  // namespace plat
