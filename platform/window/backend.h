// The seam between the platform layer (message queue, windows, painting, process end) and one
// backend (headless, SDL2, terminal). The layer keeps all Windows
// semantics; a backend only shows, draws, plays, measures, and hands over input.
#pragma once
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/os/clock.h"
#include "platform/os/process.h"
#include "platform/window/window.h"

namespace plat::internal {

struct Backend {
    virtual ~Backend() = default;
    virtual const char* Name() const = 0;

    // ---- time ----
    virtual std::uint64_t TickCount() = 0;
    virtual void Sleep(unsigned milliseconds) = 0;
    virtual LocalTime Now() = 0;

    // ---- input ----
    // The program looks for messages and none of the earlier input is still queued: hand over
    // what the user has done since, through DeliverInput (platform/window/input.h). `waiting` is
    // true when the program is about to sleep until a message comes (WaitMessage).
    virtual void LookForInput(bool waiting) = 0;
    // WaitMessage found nothing to do: block until input or a posted message may have come
    // (WaitForPostedMessage), or until the tick count reaches `wakeAt` (0: no alarm; see
    // SliceBefore). A backend whose input can never come again ends the process here.
    virtual void WaitForInput(std::uint64_t wakeAt) = 0;
    // Whether key releases come as they happen (the chord keyboard needs them); a terminal
    // without the kitty keyboard protocol only tells that a key was pressed.
    virtual bool ReportsKeyReleases() { return true; }
    // The X window id of a shown window (0: none, or not on X), the tty a BrlAPI server knows it
    // by.
    virtual std::uint64_t X11WindowId() { return 0; }

    // ---- windows ----
    virtual void ShowWindow(WindowHandle window, const Rect& outer, const std::string& caption) = 0;
    virtual void HideWindow(WindowHandle window) = 0;
    virtual void SetCaption(WindowHandle window, const std::string& caption) = 0;
    virtual int SystemMetric(Metric metric) = 0;
    virtual Rect WorkArea() = 0;
    // Makes a font; width or height 0 lets the backend choose. False when it cannot.
    virtual bool MakeFont(int height, int width, int weight, const std::string& face,
                          FontMetrics& metrics) = 0;

    // ---- drawing, client pixels ----
    virtual void DrawText(WindowHandle window, const FontMetrics& font, int x, int y,
                          const std::uint8_t* bytes, std::size_t count, Colour text,
                          Colour background) = 0;
    virtual void CopyPixels(WindowHandle window, const Rect& from, int toX, int toY) = 0;
    virtual void FillRect(WindowHandle window, const Rect& area, Colour colour) = 0;
    virtual bool CaptureClient(WindowHandle window, int width, int height) = 0;
    virtual void ShowCaptureStretched(WindowHandle window, const Rect& source,
                                      const Rect& destination) = 0;
    virtual void ReleaseCapture(WindowHandle window) = 0;
    // The caret as it now stands (window 0: none).
    virtual void ShowCaret(WindowHandle window, bool visible, const Rect& where) = 0;

    // ---- clipboard, sounds, message box ----
    virtual bool SetClipboardText(const std::string& text) = 0;
    virtual bool GetClipboardText(std::string& text, bool& has) = 0;
    virtual void Beep() = 0;
    virtual bool PlayLooped(const std::uint8_t* image, std::size_t size) = 0;
    virtual void StopSound() = 0;
    virtual void ShowMessage(const std::string& text) = 0;

    // ---- the end ----
    // The process ends now: the last moment to write what the backend keeps. `screen` is the
    // console's character plane, or nullptr when there is none.
    virtual void ProcessEnding(const ScreenSnapshot* screen) = 0;
};

// The local calendar time of a moment of the system clock, as backends report it.
LocalTime ToLocalTime(std::chrono::system_clock::time_point when);

// The backend of this process, started on first use ($KELMAR_BACKEND).
Backend& CurrentBackend();
std::unique_ptr<Backend> MakeHeadlessBackend();

// How long a wait of at most `slice` milliseconds may sleep at `now` without passing the alarm
// `wakeAt` (0: none): at least 1 ms, so that a wait never spins.
unsigned SliceBefore(std::uint64_t now, std::uint64_t wakeAt, unsigned slice);

// For backends: waits (really) up to `milliseconds` for a message to be posted; true when one is
// queued.
bool WaitForPostedMessage(unsigned milliseconds);
// True when some message was ever posted from a thread other than the program's.
bool OtherThreadsPost();
// The window that has the keyboard focus, 0 when none.
WindowHandle FocusWindow();
// The process is ending: posting fails from now on.
void CloseMessageQueue();

}  // namespace plat::internal
