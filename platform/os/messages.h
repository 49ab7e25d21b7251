// The thread's message queue and window messages: the only way events reach the program.
//
// Other threads (audio device, voices) may only call PostMessage. Everything else runs on the
// program's thread.
#pragma once
#include <cstdint>

namespace plat {

using WindowHandle = int;  // 0 means "no window"
using WParam = std::uintptr_t;
using LParam = std::intptr_t;
using LResult = std::intptr_t;

// Message numbers. The private numbers the system posts itself (957 wave block done, 1123 and
// 2980 wake-ups) are plain numbers in the same space.
enum : std::uint32_t {
    kMsgCreate = 0x0001,
    kMsgDestroy = 0x0002,
    kMsgSize = 0x0005,
    kMsgSetFocus = 0x0007,
    kMsgKillFocus = 0x0008,
    kMsgPaint = 0x000F,
    kMsgClose = 0x0010,
    kMsgQuit = 0x0012,
    kMsgGetMinMaxInfo = 0x0024,  // lparam points to a MinMaxInfo
    kMsgKeyDown = 0x0100,        // wparam: virtual key (platform/window/keys.h)
    kMsgKeyUp = 0x0101,
    kMsgChar = 0x0102,  // wparam: the character as a Windows-1252 byte
    kMsgSysKeyDown = 0x0104,
    kMsgSysKeyUp = 0x0105,
    kMsgSysChar = 0x0106,
    kMsgMouseMove = 0x0200,    // lparam: x in the low 16 bits, y in the next 16 (client pixels)
    kMsgRButtonDown = 0x0204,  // same lparam
    kMsgRButtonUp = 0x0205,
    kMsgWaveBlockDone = 957,  // wparam: device handle, lparam: the finished block's header
    kMsgStopSpeechWake = 1123,
    kMsgVoiceWake = 2980,
};

struct Message {
    WindowHandle window = 0;
    std::uint32_t id = 0;
    WParam wparam = 0;
    LParam lparam = 0;
};

inline LParam PointParam(int x, int y) {
    return static_cast<LParam>((static_cast<std::uint32_t>(y & 0xFFFF) << 16) |
                               static_cast<std::uint32_t>(x & 0xFFFF));
}
inline int PointX(LParam l) {
    return static_cast<std::int16_t>(l & 0xFFFF);
}
inline int PointY(LParam l) {
    return static_cast<std::int16_t>((l >> 16) & 0xFFFF);
}

// Safe from any thread. Returns false when the queue is gone (process ending).
bool PostMessage(WindowHandle window, std::uint32_t id, WParam wparam, LParam lparam);

// Posts the quit message with the exit code in wparam.
void PostQuitMessage(int exitCode);

// Removes and returns the oldest pending message, for any window of the thread when filter is 0,
// else only for that window. Before looking it lets the backend turn pending input (keyboard,
// key script, window events) into messages. Never blocks.
bool PeekMessage(Message& out, WindowHandle filter = 0);

// Produces the character message (kMsgChar or kMsgSysChar) that a key-down message stands for,
// with the current modifier state, and posts it right behind the key message.
void TranslateMessage(const Message& msg);

// Calls the window procedure of msg.window; messages for no window are dropped.
LResult DispatchMessage(const Message& msg);

// Sleeps until at least one message is pending, or until the alarm set by WakeAt rings. In the
// headless backend this is where a key script that has run out ends the process with status 3.
void WaitMessage();

// The next WaitMessage returns by `tick` (of the layer's tick count) at the latest, even if no
// message comes, so that a wait can look again at what sends no message when it goes wrong (a
// sound device that stops handing its blocks back). The earliest alarm set counts; it is spent
// when it rings. For the program's thread only.
void WakeAt(std::uint64_t tick);

}  // namespace plat
