// Window classes, windows and their procedures, focus and activation, and paint requests with
// their update rectangle. What a window shows is the backend's business.
#include "platform/window/window.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/window/backend.h"
#include "platform/window/keys.h"
#include "platform/window/window_internal.h"

namespace plat {
namespace {

// Registrations and creations beyond these counts fail.
constexpr std::size_t kMaxClasses = 32;
constexpr std::size_t kMaxWindows = 64;

struct WindowClass {
    std::string name;
    WindowProc proc = nullptr;
    Colour background;
};

// One window. invalidArea is in client coordinates and counts only while invalid is set. erase
// asks the next BeginPaint to fill that area with the class background, and destroying stops a
// second DestroyWindow made from inside the kMsgDestroy handler.
struct WindowEntry {
    WindowHandle handle = 0;
    std::size_t classIndex = 0;
    WindowProc proc = nullptr;
    std::string caption;
    Rect outer;
    int clientWidth = 0, clientHeight = 0;
    bool invalid = false;
    Rect invalidArea;
    bool erase = false;
    bool closeEnabled = true;
    bool destroying = false;
};

struct WindowState {
    std::vector<WindowClass> classes;
    std::vector<WindowEntry> windows;
    // Each new handle is one more than the last, so a destroyed window's handle is not given to a
    // later window.
    WindowHandle lastHandle = 0;
    WindowHandle focus = 0;
    WindowHandle active = 0;
    // Counts BeginPaint calls so that SendPaint can tell whether a paint handler called it.
    unsigned long long paintsBegun = 0;
};

// Lives as long as the process: exit hooks still reach the windows.
WindowState& State() {
    static WindowState* state = new WindowState;
    return *state;
}

// Pointers into windows become invalid when the vector grows or shrinks, so callers look a window
// up again after any Send that may create or destroy windows.
WindowEntry* Find(WindowHandle handle) {
    if (handle == 0) return nullptr;
    for (WindowEntry& w : State().windows) {
        if (w.handle == handle) return &w;
    }
    return nullptr;
}

LResult Send(WindowHandle handle, std::uint32_t id, WParam wparam, LParam lparam) {
    WindowProc proc = internal::ProcOf(handle);
    return proc ? proc(handle, id, wparam, lparam) : 0;
}

// {0,0,100,50} and {80,40,200,90} give {80,40,100,50}; rectangles that only touch or do not
// overlap give an empty Rect.
Rect Intersect(const Rect& a, const Rect& b) {
    Rect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
           std::min(a.bottom, b.bottom)};
    if (r.right <= r.left || r.bottom <= r.top) return Rect{};
    return r;
}

bool IsEmpty(const Rect& r) {
    return r.right <= r.left || r.bottom <= r.top;
}

// This is the bounding box: {0,0,10,10} and {20,20,30,30} give {0,0,30,30}. An empty side is
// ignored.
Rect Union(const Rect& a, const Rect& b) {
    if (IsEmpty(a)) return b;
    if (IsEmpty(b)) return a;
    return Rect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right),
                std::max(a.bottom, b.bottom)};
}

// The new focus is stored before either message is sent, so both handlers already see it; a window
// that no longer exists gets no message.
void MoveFocus(WindowHandle to) {
    WindowState& s = State();
    if (s.focus == to) return;
    WindowHandle from = s.focus;
    s.focus = to;
    if (from && Find(from)) Send(from, kMsgKillFocus, static_cast<WParam>(to), 0);
    if (to && Find(to)) Send(to, kMsgSetFocus, static_cast<WParam>(from), 0);
}

// A work area 1000 wide with frame width 4 gives maxWidth 1008, so a maximised window's frame lies
// just outside the work area on both sides.
MinMaxInfo DefaultLimits(internal::Backend& backend) {
    int frameW = backend.SystemMetric(Metric::FrameWidth);
    int frameH = backend.SystemMetric(Metric::FrameHeight);
    Rect work = backend.WorkArea();
    MinMaxInfo mm;
    mm.maxWidth = work.right - work.left + 2 * frameW;
    mm.maxHeight = work.bottom - work.top + 2 * frameH;
    mm.minTrackWidth = 2 * frameW + 100;
    mm.minTrackHeight = 2 * frameH + backend.SystemMetric(Metric::CaptionHeight);
    mm.maxTrackWidth = backend.SystemMetric(Metric::ScreenWidth) + 2 * frameW;
    mm.maxTrackHeight = backend.SystemMetric(Metric::ScreenHeight) + 2 * frameH;
    return mm;
}

// The outer rectangle of a new window: maximised over the work area with the frame outside the
// screen, or the requested size kept within the window's tracking limits.
Rect PlaceWindow(internal::Backend& backend, const MinMaxInfo& mm, int width, int height,
                 bool maximised) {
    Rect work = backend.WorkArea();
    if (maximised) {
        int frameW = backend.SystemMetric(Metric::FrameWidth);
        int frameH = backend.SystemMetric(Metric::FrameHeight);
        return Rect{work.left - frameW, work.top - frameH, work.left - frameW + mm.maxWidth,
                    work.top - frameH + mm.maxHeight};
    }
    // A maximum of 0 or less means no upper bound. The minimum is applied last, so it wins when a
    // procedure sets the two in conflict.
    if (mm.maxTrackWidth > 0) width = std::min(width, mm.maxTrackWidth);
    if (mm.maxTrackHeight > 0) height = std::min(height, mm.maxTrackHeight);
    width = std::max(width, mm.minTrackWidth);
    height = std::max(height, mm.minTrackHeight);
    return Rect{work.left, work.top, work.left + width, work.top + height};
}

void SetClientSize(internal::Backend& backend, WindowEntry& w) {
    int frameW = backend.SystemMetric(Metric::FrameWidth);
    int frameH = backend.SystemMetric(Metric::FrameHeight);
    int caption = backend.SystemMetric(Metric::CaptionHeight);
    // The client size is the outer size less two frames and, for height, the caption, clamped to 0
    // for a window smaller than its frame.
    w.clientWidth = std::max(0, w.outer.right - w.outer.left - 2 * frameW);
    w.clientHeight = std::max(0, w.outer.bottom - w.outer.top - 2 * frameH - caption);
}

void Forget(WindowHandle handle) {
    WindowState& s = State();
    s.windows.erase(std::remove_if(s.windows.begin(), s.windows.end(),
                                   [handle](const WindowEntry& w) { return w.handle == handle; }),
                    s.windows.end());
    // The active window then falls to the most recently created window still alive.
    if (s.active == handle) s.active = s.windows.empty() ? 0 : s.windows.back().handle;
}

}  // namespace

// ---- classes and windows ------------------------------------------------------------------

bool RegisterWindowClass(const char* className, WindowProc proc, Colour background) {
    WindowState& s = State();
    // Names compare without regard to case, so a second registration that differs only in case is
    // refused.
    if (!className || !*className || !proc) return false;
    for (const WindowClass& c : s.classes) {
        if (strcasecmp(c.name.c_str(), className) == 0) return false;  // already registered
    }
    if (s.classes.size() >= kMaxClasses) {
        std::fprintf(stderr, "platform: no room for window class %s\n", className);
        return false;
    }
    s.classes.push_back(WindowClass{className, proc, background});
    return true;
}

WindowHandle CreateWindow(const char* className, const char* caption, int outerWidth,
                          int outerHeight, bool maximised) {
    WindowState& s = State();
    internal::Backend& backend = internal::CurrentBackend();
    if (!className) return 0;
    // classIndex starts at the number of classes, which means not found.
    std::size_t classIndex = s.classes.size();
    for (std::size_t i = 0; i < s.classes.size(); ++i) {
        if (strcasecmp(s.classes[i].name.c_str(), className) == 0) classIndex = i;
    }
    if (classIndex == s.classes.size() || s.windows.size() >= kMaxWindows) return 0;

    WindowEntry entry;
    entry.handle = ++s.lastHandle;
    entry.classIndex = classIndex;
    entry.proc = s.classes[classIndex].proc;
    entry.caption = caption ? caption : "";
    // The entry is added before kMsgGetMinMaxInfo so the procedure can already find its window. It
    // is looked up again afterwards because the procedure may have created or destroyed windows.
    s.windows.push_back(entry);
    WindowHandle handle = entry.handle;

    MinMaxInfo mm = DefaultLimits(backend);
    // The procedure gets a pointer to mm in lparam and may change the limits before the window is
    // placed.
    Send(handle, kMsgGetMinMaxInfo, 0, reinterpret_cast<LParam>(&mm));
    if (WindowEntry* w = Find(handle)) {
        w->outer = PlaceWindow(backend, mm, outerWidth, outerHeight, maximised);
        SetClientSize(backend, *w);
    }
    // A procedure that returns -1 from kMsgCreate refuses the window: it is destroyed and no
    // handle is returned.
    if (Send(handle, kMsgCreate, 0, 0) == -1) {
        DestroyWindow(handle);
        return 0;
    }
    WindowEntry* w = Find(handle);
    if (!w) return 0;  // the procedure destroyed it while being created
    backend.ShowWindow(handle, w->outer, w->caption);
    // wparam is 2 for a maximised window and 0 otherwise.
    Send(handle, kMsgSize, maximised ? 2 : 0, PointParam(w->clientWidth, w->clientHeight));
    // The new window starts with its whole client area marked for paint with erase. It then
    // becomes active and takes the focus.
    InvalidateRect(handle, nullptr, true);
    s.active = handle;
    MoveFocus(handle);
    return handle;
}

void DestroyWindow(WindowHandle window) {
    WindowEntry* w = Find(window);
    // Only the first call for a window goes on; a call made again from inside its own destruction
    // returns here.
    if (!w || w->destroying) return;
    w->destroying = true;
    WindowState& s = State();
    // The focus is taken away first, so kMsgKillFocus reaches the window while it still exists,
    // before kMsgDestroy.
    if (s.focus == window) MoveFocus(0);
    Send(window, kMsgDestroy, 0, 0);
    internal::ForgetCaretOf(window);
    internal::CurrentBackend().HideWindow(window);
    Forget(window);
    // If the destroyed window had the focus, the focus passes to the active window, which Forget
    // moved to the newest remaining window when needed.
    if (s.focus == 0 && s.active != 0) MoveFocus(s.active);
}

void SetWindowProc(WindowHandle window, WindowProc proc) {
    if (WindowEntry* w = Find(window)) w->proc = proc ? proc : DefaultWindowProc;
}

// kMsgClose destroys the window, and Alt+F4 posts kMsgClose unless EnableCloseMenuItem turned it
// off. kMsgPaint is validated through BeginPaint, and every message returns 0.
LResult DefaultWindowProc(WindowHandle window, std::uint32_t id, WParam wparam, LParam lparam) {
    switch (id) {
        case kMsgClose:
            DestroyWindow(window);
            return 0;
        case kMsgSysKeyDown:
            // Alt+F4: bit 29 of a key message tells that Alt was held.
            if (wparam == kKeyF4 && (lparam & (LParam{1} << 29))) {
                WindowEntry* w = Find(window);
                if (w && w->closeEnabled) PostMessage(window, kMsgClose, 0, 0);
            }
            return 0;
        case kMsgPaint:
            BeginPaint(window);
            EndPaint(window);
            return 0;
        default:
            return 0;
    }
}

void SetWindowCaption(WindowHandle window, const char* caption) {
    WindowEntry* w = Find(window);
    if (!w) return;
    w->caption = caption ? caption : "";
    internal::CurrentBackend().SetCaption(window, w->caption);
}

void EnableCloseMenuItem(WindowHandle window, bool enabled) {
    if (WindowEntry* w = Find(window)) w->closeEnabled = enabled;
}

Rect WindowRect(WindowHandle window) {
    WindowEntry* w = Find(window);
    return w ? w->outer : Rect{};
}

Rect ClientRect(WindowHandle window) {
    WindowEntry* w = Find(window);
    return w ? Rect{0, 0, w->clientWidth, w->clientHeight} : Rect{};
}

WindowHandle ActiveWindow() {
    return State().active;
}

bool IsWindow(WindowHandle window) {
    return Find(window) != nullptr;
}

// ---- painting -------------------------------------------------------------------------------

void InvalidateRect(WindowHandle window, const Rect* area, bool erase) {
    WindowEntry* w = Find(window);
    if (!w) return;
    // The area is clipped to the client rectangle. A null area means all of it, and an area wholly
    // outside it marks nothing.
    Rect client{0, 0, w->clientWidth, w->clientHeight};
    Rect marked = area ? Intersect(*area, client) : client;
    if (IsEmpty(marked)) return;
    // Marks add up as a bounding box, and erase stays set until BeginPaint once any call has asked
    // for it.
    w->invalidArea = w->invalid ? Union(w->invalidArea, marked) : marked;
    w->invalid = true;
    w->erase = w->erase || erase;
}

void UpdateWindow(WindowHandle window) {
    WindowEntry* w = Find(window);
    // Paints at once, outside the queue, and only when something is marked.
    if (!w || !w->invalid) return;
    internal::SendPaint(window, internal::ProcOf(window), 0, 0);
}

// The mark is taken away here rather than in EndPaint, as the platform does: what the paint
// handler itself invalidates asks for another paint.
Rect BeginPaint(WindowHandle window) {
    WindowState& s = State();
    // Counted even when nothing is marked or the window is gone, since SendPaint only needs to
    // know that the handler called it.
    ++s.paintsBegun;
    WindowEntry* w = Find(window);
    if (!w || !w->invalid) return Rect{};
    Rect area = w->invalidArea;
    bool erase = w->erase;
    w->invalid = false;
    w->erase = false;
    w->invalidArea = Rect{};
    if (erase) {
        // Erasing fills the marked area with the background given when the window's class was
        // registered.
        internal::CurrentBackend().FillRect(window, area, s.classes[w->classIndex].background);
    }
    return area;
}

void EndPaint(WindowHandle) {}

namespace internal {

WindowProc ProcOf(WindowHandle window) {
    WindowEntry* w = Find(window);
    return w ? w->proc : nullptr;
}

// Takes the first marked window, in creation order, that passes the filter; a filter of 0 takes
// any.
bool FindPaintRequest(WindowHandle filter, WindowHandle& window) {
    for (const WindowEntry& w : State().windows) {
        if (w.invalid && (filter == 0 || w.handle == filter)) {
            window = w.handle;
            return true;
        }
    }
    return false;
}

LResult SendPaint(WindowHandle window, WindowProc proc, WParam wparam, LParam lparam) {
    if (!proc) return 0;
    unsigned long long before = State().paintsBegun;
    LResult result = proc(window, kMsgPaint, wparam, lparam);
    // A handler that never called BeginPaint still clears the mark, so the same paint request is
    // not made over and over.
    if (State().paintsBegun == before) {
        if (WindowEntry* w = Find(window)) w->invalid = false;
    }
    return result;
}

WindowHandle FocusWindow() {
    return State().focus;
}

void WindowResized(WindowHandle window, int clientWidth, int clientHeight) {
    WindowEntry* w = Find(window);
    // An unchanged size does nothing, so no kMsgSize or paint follows.
    if (!w || (w->clientWidth == clientWidth && w->clientHeight == clientHeight)) return;
    internal::Backend& backend = CurrentBackend();
    const int frameW = backend.SystemMetric(Metric::FrameWidth);
    const int frameH = backend.SystemMetric(Metric::FrameHeight);
    const int caption = backend.SystemMetric(Metric::CaptionHeight);
    // The top-left corner stays and the outer size is rebuilt from the client size: client 640x480
    // with frame 4 and caption 20 gives an outer size of 648x508.
    w->outer.right = w->outer.left + clientWidth + 2 * frameW;
    w->outer.bottom = w->outer.top + clientHeight + 2 * frameH + caption;
    w->clientWidth = clientWidth;
    w->clientHeight = clientHeight;
    Send(window, kMsgSize, 0, PointParam(clientWidth, clientHeight));
    InvalidateRect(window, nullptr, true);
}

// Losing the focus matters only when this window has it; gaining the focus also makes the window
// active.
void WindowFocusChanged(WindowHandle window, bool gained) {
    WindowState& s = State();
    if (!Find(window)) return;
    if (gained) {
        s.active = window;
        MoveFocus(window);
    } else if (s.focus == window) {
        MoveFocus(0);
    }
}

}  // namespace internal
}  // namespace plat
