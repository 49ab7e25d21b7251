// What the message queue needs to know about windows (platform/window/window.cpp).
#pragma once
#include <cstdint>

#include "platform/window/window.h"

namespace plat::internal {

// The procedure of a live window, nullptr when there is none.
WindowProc ProcOf(WindowHandle window);
// The first live window (that matches `filter` unless it is 0) with an area marked for repaint.
bool FindPaintRequest(WindowHandle filter, WindowHandle& window);
// Sends kMsgPaint; when the procedure painted nothing (never called BeginPaint) the mark is
// cleared anyway, so that a procedure that ignores paint requests cannot make the queue spin.
LResult SendPaint(WindowHandle window, WindowProc proc, WParam wparam, LParam lparam);

// For backends: the user resized a window (its client area is now this size) or moved the
// keyboard focus to or away from it. The window gets kMsgSize, or kMsgSetFocus / kMsgKillFocus,
// at once, as the platform sends them.
void WindowResized(WindowHandle window, int clientWidth, int clientHeight);
void WindowFocusChanged(WindowHandle window, bool gained);

// The window is being destroyed: its caret goes with it.
void ForgetCaretOf(WindowHandle window);

}  // namespace plat::internal
