// The SDL2 window backend: each window of the layer is an SDL window showing a canvas surface
// that the drawing calls paint into; the canvas is put on the screen whenever the program looks
// for input, sleeps or waits, so a burst of writes costs one update of the screen. Where the
// window's own surface has 32-bit pixels it is the canvas, so that an update copies nothing on
// this side (a full repaint is mostly moving pixels); elsewhere the canvas is a surface of ours
// copied to the window's. The caret is drawn into the canvas by inverting its pixels, and taken
// out again (inverting them back) before anything draws over it or reads it. Keys become
// the layer's key events (sdl_internal.h), the close box a close request, the right button and
// the pointer the magnifier's mouse messages.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>

#include "platform/os/cp1252.h"
#include "platform/os/visible_text.h"
#include "platform/sdl/sdl.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/window/backend_wake.h"
#include "platform/window/end_dumps.h"
#include "platform/window/held_input.h"
#include "platform/window/window_internal.h"

namespace plat::sdl {
namespace {

constexpr Uint32 kCanvasFormat = SDL_PIXELFORMAT_ARGB8888;
// The longest a wait sleeps without looking again; wake-ups normally come long before.
constexpr Uint32 kWaitSlice = 500;
struct ShownWindow {
    SDL_Window* window = nullptr;
    SDL_Surface* canvas = nullptr;
    bool ownCanvas = false;          // false: the canvas is the window's surface, SDL's own
    SDL_Surface* capture = nullptr;  // the magnifier's snapshot
    bool dirty = true;
    SDL_Rect dirtyArea{0, 0, 0, 0};  // what has changed since the screen was last updated
};

// Adds an area (nullptr: all of it) to what the next update puts on the screen.
void Mark(ShownWindow& w, const SDL_Rect* area) {
    SDL_Rect all{0, 0, w.canvas->w, w.canvas->h};
    SDL_Rect add;
    if (area == nullptr) {
        add = all;
    } else if (!SDL_IntersectRect(area, &all, &add)) {
        return;
    }
    if (w.dirty) {
        SDL_UnionRect(&w.dirtyArea, &add, &w.dirtyArea);
    } else {
        w.dirtyArea = add;
    }
    w.dirty = true;
}

struct CaretState {
    WindowHandle window = 0;
    bool visible = false;
    Rect where;
    bool drawn = false;  // its pixels are inverted in the canvas, at drawnAt
    SDL_Rect drawnAt{0, 0, 0, 0};
};

SDL_Color ToSdl(Colour c) {
    return SDL_Color{c.r, c.g, c.b, 255};
}

SDL_Rect ToSdl(const Rect& r) {
    return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

bool Overlap(const SDL_Rect& a, const SDL_Rect& b) {
    return SDL_HasIntersection(&a, &b) == SDL_TRUE;
}

class SdlBackend final : public internal::Backend {
public:
    SdlBackend()
        : wakeEvent_(SDL_RegisterEvents(1)), watcher_([event = wakeEvent_] {
              SDL_Event wake{};
              wake.type = event;
              SDL_PushEvent(&wake);
          }) {
        dummy_ = std::strcmp(SDL_GetCurrentVideoDriver(), "dummy") == 0 ||
                 std::strcmp(SDL_GetCurrentVideoDriver(), "offscreen") == 0;
    }
    ~SdlBackend() override {
        while (!windows_.empty()) HideWindow(windows_.begin()->first);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }

    const char* Name() const override { return "sdl"; }

    // ---- time ----
    std::uint64_t TickCount() override { return SDL_GetTicks64(); }
    void Sleep(unsigned milliseconds) override {
        Present();
        SDL_Delay(milliseconds);
    }
    LocalTime Now() override { return internal::ToLocalTime(std::chrono::system_clock::now()); }

    // ---- input ----
    // The speech units poll for keys in tight loops: the window system is asked at most once a
    // millisecond unless the program is about to wait, and one ask fetches every event.
    void LookForInput(bool waiting) override {
        const std::uint64_t now = SDL_GetTicks64();
        if (!waiting && now == lastLook_) {
            held_.DeliverWhatFits();
            Present();
            return;
        }
        lastLook_ = now;
        SDL_PumpEvents();
        SDL_Event e;
        while (SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) Handle(e);
        Deliver();
        Present();
        effects_.CloseIfSilent();
    }
    void WaitForInput(std::uint64_t wakeAt) override {
        Present();
        watcher_.Arm();
        SDL_WaitEventTimeout(
            nullptr, static_cast<int>(internal::SliceBefore(TickCount(), wakeAt, kWaitSlice)));
        watcher_.Disarm();
    }

    // ---- windows ----
    void ShowWindow(WindowHandle handle, const Rect& outer, const std::string& caption) override {
        HideWindow(handle);
        const int width = std::max(1, outer.right - outer.left);
        const int height = std::max(1, outer.bottom - outer.top);
        const Rect work = WorkArea();
        Uint32 flags = SDL_WINDOW_RESIZABLE;
        if (width >= work.right - work.left && height >= work.bottom - work.top) {
            flags |= SDL_WINDOW_MAXIMIZED;
        }
        SDL_Window* w = SDL_CreateWindow(Cp1252ToUtf8(caption).c_str(), outer.left, outer.top,
                                         width, height, flags);
        ShownWindow shown{w};
        if (w) AdoptScreen(shown, SDL_GetWindowSurface(w));
        if (!shown.canvas) {
            // Nothing could be seen and no key could reach the program, which would wait for
            // one for ever: better to end, saying why.
            std::fprintf(stderr, "window: cannot be created (%s); the program ends\n",
                         SDL_GetError());
            if (w) SDL_DestroyWindow(w);
            ExitProcess(255);
        }
        windows_[handle] = shown;
        SDL_StartTextInput();
        SDL_RaiseWindow(w);
    }
    std::uint64_t X11WindowId() override {
        return windows_.empty() ? 0 : X11IdOf(windows_.begin()->second.window);
    }
    void HideWindow(WindowHandle handle) override {
        auto it = windows_.find(handle);
        if (it == windows_.end()) return;
        SDL_FreeSurface(it->second.capture);
        if (it->second.ownCanvas) SDL_FreeSurface(it->second.canvas);
        SDL_DestroyWindow(it->second.window);
        windows_.erase(it);
        if (caret_.window == handle) caret_ = CaretState{};
    }
    void SetCaption(WindowHandle handle, const std::string& caption) override {
        if (ShownWindow* w = Find(handle)) {
            SDL_SetWindowTitle(w->window, Cp1252ToUtf8(caption).c_str());
        }
    }
    // The SDL window is the client area; the window manager's frame is outside it.
    int SystemMetric(Metric metric) override {
        SDL_DisplayMode mode{};
        const bool known = SDL_GetDesktopDisplayMode(0, &mode) == 0;
        switch (metric) {
            case Metric::FrameWidth:
            case Metric::FrameHeight:
            case Metric::CaptionHeight:
                return 0;
            case Metric::ScreenWidth:
                return known ? mode.w : 1024;
            case Metric::ScreenHeight:
                return known ? mode.h : 768;
        }
        return 0;
    }
    Rect WorkArea() override {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(0, &r) != 0 || r.w <= 0 || r.h <= 0) {
            return Rect{0, 0, SystemMetric(Metric::ScreenWidth),
                        SystemMetric(Metric::ScreenHeight)};
        }
        return Rect{r.x, r.y, r.x + r.w, r.y + r.h};
    }
    bool MakeFont(int height, int width, int weight, const std::string&,
                  FontMetrics& metrics) override {
        return fonts_.Make(height, width, weight, metrics);
    }

    // ---- drawing ----
    void DrawText(WindowHandle handle, const FontMetrics& font, int x, int y,
                  const std::uint8_t* bytes, std::size_t count, Colour text,
                  Colour background) override {
        ShownWindow* w = Find(handle);
        if (!w) return;
        const std::size_t shown = std::min<std::size_t>(count, w->canvas->w);  // no overflow
        const SDL_Rect run{x, y, static_cast<int>(shown) * std::max(1, font.averageWidth),
                           std::max(1, font.height + font.externalLeading)};
        LiftCaret(handle, run);
        fonts_.DrawRun(w->canvas, font, x, y, bytes, count, ToSdl(text), ToSdl(background));
        Mark(*w, &run);
    }
    void CopyPixels(WindowHandle handle, const Rect& from, int toX, int toY) override {
        ShownWindow* w = Find(handle);
        if (!w) return;
        const SDL_Rect to{toX, toY, from.right - from.left, from.bottom - from.top};
        LiftCaret(handle, ToSdl(from));
        LiftCaret(handle, to);
        MoveWithin(w->canvas, ToSdl(from), toX, toY);
        Mark(*w, &to);
    }
    void FillRect(WindowHandle handle, const Rect& area, Colour colour) override {
        ShownWindow* w = Find(handle);
        if (!w) return;
        SDL_Rect r = ToSdl(area);
        if (r.w <= 0 || r.h <= 0) return;
        LiftCaret(handle, r);
        SDL_FillRect(w->canvas, &r, SDL_MapRGB(w->canvas->format, colour.r, colour.g, colour.b));
        Mark(*w, &r);
    }
    bool CaptureClient(WindowHandle handle, int width, int height) override {
        ShownWindow* w = Find(handle);
        if (!w) return false;
        SDL_FreeSurface(w->capture);
        w->capture = NewCanvas(width, height, w->canvas->format->format);
        if (!w->capture) return false;
        SDL_Rect from{0, 0, width, height};
        LiftCaret(handle, from);
        SDL_BlitSurface(w->canvas, &from, w->capture, nullptr);
        return true;
    }
    void ShowCaptureStretched(WindowHandle handle, const Rect& source,
                              const Rect& destination) override {
        ShownWindow* w = Find(handle);
        if (!w || !w->capture) return;
        SDL_Rect from = ToSdl(source);
        SDL_Rect to = ToSdl(destination);
        if (from.w <= 0 || from.h <= 0 || to.w <= 0 || to.h <= 0) return;
        LiftCaret(handle, to);
        // Parts of the source outside the snapshot show black, as an off-screen bitmap does.
        SDL_FillRect(w->canvas, &to, SDL_MapRGB(w->canvas->format, 0, 0, 0));
        SDL_BlitScaled(w->capture, &from, w->canvas, &to);
        Mark(*w, &to);
    }
    void ReleaseCapture(WindowHandle handle) override {
        ShownWindow* w = Find(handle);
        if (!w) return;
        SDL_FreeSurface(w->capture);
        w->capture = nullptr;
    }
    // The caret is drawn at the next update of the screen.
    void ShowCaret(WindowHandle handle, bool visible, const Rect& where) override {
        LiftCaret(caret_.window, caret_.drawnAt);
        caret_ = CaretState{handle, visible, where};
    }

    // ---- clipboard, sounds, message box ----
    bool SetClipboardText(const std::string& text) override {
        return SDL_SetClipboardText(Cp1252ToUtf8(text).c_str()) == 0;
    }
    bool GetClipboardText(std::string& text, bool& has) override {
        has = SDL_HasClipboardText() == SDL_TRUE;
        text.clear();
        if (!has) return true;
        char* utf8 = SDL_GetClipboardText();
        if (!utf8) return false;
        text = Utf8ToCp1252(utf8);
        SDL_free(utf8);
        return true;
    }
    void Beep() override { effects_.Beep(); }
    bool PlayLooped(const std::uint8_t* image, std::size_t size) override {
        return effects_.PlayLooped(image, size);
    }
    void StopSound() override { effects_.Stop(); }
    void ShowMessage(const std::string& text) override {
        const std::string utf8 = Cp1252ToUtf8(text);
        std::fprintf(stderr, "message: %s\n", VisibleText(utf8).c_str());
        if (dummy_) return;  // no screen to show a box on
        Present();
        SDL_Window* parent = windows_.empty() ? nullptr : windows_.begin()->second.window;
        const char* title = parent ? SDL_GetWindowTitle(parent) : "";
        SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_INFORMATION, title, utf8.c_str(), parent);
    }

    // ---- the end ----
    void ProcessEnding(const ScreenSnapshot* screen) override {
        Present();
        effects_.Stop();
        std::string clipboard;
        bool has = false;
        GetClipboardText(clipboard, has);
        internal::WriteEndDumps(screen, clipboard);
    }

    SDL_Window* WindowOf(WindowHandle handle) {
        ShownWindow* w = Find(handle);
        return w ? w->window : nullptr;
    }

private:
    ShownWindow* Find(WindowHandle handle) {
        auto it = windows_.find(handle);
        return it == windows_.end() ? nullptr : &it->second;
    }

    WindowHandle HandleOf(Uint32 windowId) {
        for (auto& [handle, w] : windows_) {
            if (SDL_GetWindowID(w.window) == windowId) return handle;
        }
        return 0;
    }

    // What was typed is held here and handed over as the program's key queue drains, so that a
    // burst longer than the queue arrives whole.
    void Deliver() {
        keys_.EndOfBatch();
        for (const InputEvent& e : keys_.Take()) held_.Hold(e);
        held_.DeliverWhatFits();
    }

    void Handle(const SDL_Event& e) {
        switch (e.type) {
            case SDL_KEYDOWN:
                keys_.KeyDown(e.key.keysym);
                break;
            case SDL_KEYUP:
                keys_.KeyUp(e.key.keysym);
                break;
            case SDL_TEXTINPUT:
                keys_.Text(e.text.text);
                break;
            case SDL_QUIT:
                RequestClose();
                break;
            case SDL_WINDOWEVENT:
                HandleWindowEvent(e.window);
                break;
            case SDL_MOUSEBUTTONDOWN:
            case SDL_MOUSEBUTTONUP:
                if (e.button.button == SDL_BUTTON_RIGHT) {
                    const std::uint32_t id =
                        e.type == SDL_MOUSEBUTTONDOWN ? kMsgRButtonDown : kMsgRButtonUp;
                    PostMessage(HandleOf(e.button.windowID), id, 0,
                                PointParam(e.button.x, e.button.y));
                }
                break;
            case SDL_MOUSEMOTION:
                PostMessage(HandleOf(e.motion.windowID), kMsgMouseMove, 0,
                            PointParam(e.motion.x, e.motion.y));
                break;
            default:
                break;
        }
    }

    // The close box: a close request after the keys pressed before it.
    void RequestClose() {
        Deliver();
        InputEvent close;
        close.kind = InputEvent::Kind::Close;
        held_.Hold(close);
        held_.DeliverWhatFits();
    }

    void HandleWindowEvent(const SDL_WindowEvent& e) {
        const WindowHandle handle = HandleOf(e.windowID);
        ShownWindow* w = Find(handle);
        if (!w) return;
        switch (e.event) {
            case SDL_WINDOWEVENT_CLOSE:
                RequestClose();
                break;
            case SDL_WINDOWEVENT_SIZE_CHANGED:
                if (w->ownCanvas) {
                    LiftCaret(handle, SDL_Rect{0, 0, w->canvas->w, w->canvas->h});
                    GrowCanvas(*w, e.data1, e.data2);
                } else {
                    RefreshScreen(handle, *w);  // SDL has made the window a new surface
                }
                internal::WindowResized(handle, e.data1, e.data2);
                break;
            case SDL_WINDOWEVENT_FOCUS_GAINED:
            case SDL_WINDOWEVENT_FOCUS_LOST:
                Deliver();  // the keys pressed before it still go to the window
                internal::WindowFocusChanged(handle, e.event == SDL_WINDOWEVENT_FOCUS_GAINED);
                break;
            case SDL_WINDOWEVENT_EXPOSED:
            case SDL_WINDOWEVENT_SHOWN:
            case SDL_WINDOWEVENT_RESTORED:
                Mark(*w, nullptr);
                break;
            default:
                break;
        }
    }

    // A larger window gets a larger canvas (a smaller one keeps it, so nothing drawn is lost);
    // the program is told of the new size and paints it all again.
    void GrowCanvas(ShownWindow& w, int width, int height) {
        Mark(w, nullptr);
        if (width <= w.canvas->w && height <= w.canvas->h) return;
        SDL_Surface* larger = NewCanvas(std::max(width, w.canvas->w), std::max(height, w.canvas->h),
                                        w.canvas->format->format);
        if (!larger) return;
        SDL_BlitSurface(w.canvas, nullptr, larger, nullptr);
        SDL_FreeSurface(w.canvas);
        w.canvas = larger;
        Mark(w, nullptr);
    }

    // The canvas is the window's surface where that has 32-bit pixels, else a surface of ours
    // in a 32-bit format (drawn, then copied to the screen).
    void AdoptScreen(ShownWindow& w, SDL_Surface* screen) {
        if (w.ownCanvas) SDL_FreeSurface(w.canvas);
        w.ownCanvas = !(screen && screen->format->BytesPerPixel == 4);
        if (w.ownCanvas) {
            int width = 1, height = 1;
            SDL_GetWindowSize(w.window, &width, &height);
            w.canvas = NewCanvas(width, height, kCanvasFormat);
        } else {
            w.canvas = screen;
            SDL_FillRect(screen, nullptr, SDL_MapRGB(screen->format, 0, 0, 0));
        }
        if (w.canvas) Mark(w, nullptr);
    }

    // SDL makes a window a new surface when its size changes (the old one's pixels are gone):
    // the new one becomes the canvas. The window is repainted whole after a resize.
    void RefreshScreen(WindowHandle handle, ShownWindow& w) {
        if (w.ownCanvas) return;
        SDL_Surface* screen = SDL_GetWindowSurface(w.window);
        if (screen == w.canvas) return;
        if (caret_.window == handle) caret_.drawn = false;
        AdoptScreen(w, screen);
    }

    // Takes the caret out of the canvas if it is drawn over any of `area`.
    void LiftCaret(WindowHandle handle, const SDL_Rect& area) {
        if (!caret_.drawn || caret_.window != handle || !Overlap(area, caret_.drawnAt)) return;
        caret_.drawn = false;
        if (ShownWindow* w = Find(handle)) {
            InvertPixels(w->canvas, caret_.drawnAt);
            Mark(*w, &caret_.drawnAt);
        }
    }

    void PutCaret() {
        ShownWindow* w = Find(caret_.window);
        if (caret_.drawn || !caret_.visible || !w) return;
        const SDL_Rect bounds{0, 0, w->canvas->w, w->canvas->h};
        const SDL_Rect want = ToSdl(caret_.where);
        if (!SDL_IntersectRect(&want, &bounds, &caret_.drawnAt)) return;
        InvertPixels(w->canvas, caret_.drawnAt);
        caret_.drawn = true;
        Mark(*w, &caret_.drawnAt);
    }

    // Puts what changed of every canvas on the screen, with the caret.
    void Present() {
        for (auto& [handle, w] : windows_) RefreshScreen(handle, w);
        PutCaret();
        for (auto& [handle, w] : windows_) {
            if (!w.dirty) continue;
            SDL_Surface* screen = SDL_GetWindowSurface(w.window);
            if (!screen) continue;
            w.dirty = false;
            SDL_Rect area = w.dirtyArea;
            SDL_Rect on{0, 0, screen->w, screen->h};
            if (!SDL_IntersectRect(&area, &on, &area)) continue;
            if (w.ownCanvas) {
                SDL_Rect to = area;
                SDL_BlitSurface(w.canvas, &area, screen, &to);
            }
            SDL_UpdateWindowSurfaceRects(w.window, &area, 1);
        }
    }

    Uint32 wakeEvent_;
    internal::PostWatcher watcher_;
    bool dummy_ = false;
    std::uint64_t lastLook_ = 0;
    std::map<WindowHandle, ShownWindow> windows_;
    CaretState caret_;
    KeyTranslator keys_;
    internal::HeldInput held_;
    FontTable fonts_;
    SoundEffects effects_;
};

}  // namespace

namespace {

// Without a display SDL falls back to drawing off screen, which nobody sees: that counts as no
// display, unless its driver was asked for by name (SDL_VIDEODRIVER, as the tests do).
bool InvisibleDriverUnasked() {
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const bool invisible =
        std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0;
    return invisible && !(asked && std::strcmp(asked, driver) == 0);
}

bool DisplayNamed() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x && *x) || (wayland && *wayland);
}

// Starts SDL's video on a real display. An X server may refuse one connection while another
// client's is being closed (Xvfb does, now and then): where a display is named, it is asked a
// few times before the program gives up its window.
bool StartVideo(std::string& why) {
    constexpr int kTries = 5;
    constexpr Uint32 kPauseMs = 100;
    for (int attempt = 1;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
            why = SDL_GetError();
            return false;
        }
        if (!InvisibleDriverUnasked()) return true;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        why = "only SDL's off-screen driver, nothing to see";
        if (!DisplayNamed() || attempt == kTries) return false;
        SDL_Delay(kPauseMs);
    }
}

}  // namespace

std::unique_ptr<internal::Backend> MakeBackend(std::string& why) {
    // Ctrl+C in the terminal ends the program as usual, and closing the last window is a close
    // request for the program to handle, not a quit.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    if (!StartVideo(why)) return nullptr;
    const char* driver = SDL_GetCurrentVideoDriver();
    // On X11 the window's surface goes to the screen the plain way (shared memory): through
    // OpenGL it costs more than all the drawing, and far more on a machine without a GPU. Other
    // drivers (Wayland) have no plain way and keep SDL's choice.
    if (std::strcmp(driver, "x11") == 0) SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    return std::make_unique<SdlBackend>();
}

SDL_Window* WindowOf(internal::Backend& backend, WindowHandle window) {
    auto* sdl = dynamic_cast<SdlBackend*>(&backend);
    return sdl ? sdl->WindowOf(window) : nullptr;
}

}  // namespace plat::sdl
