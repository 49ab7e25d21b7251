// The program thread's message queue: posting from any thread, peeking with removal, character
// translation, dispatch, waiting, and the state of the modifier keys as of the message handled.
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/os/messages.h"
#include "platform/window/backend.h"
#include "platform/window/input.h"
#include "platform/window/window_internal.h"

namespace plat {
namespace {

// Like the platform's queue, this one has a limit, so that a runaway poster cannot eat the
// memory; a post beyond it fails.
constexpr std::size_t kQueueCapacity = 10000;

// One queue entry. modifiers matters only for input entries, whose key state becomes current when
// the entry is taken.
struct QueuedMessage {
    Message message;
    bool input = false;  // from the keyboard (or the user's close request)
    Modifiers modifiers;
};

// Every field but alarm is read and written under lock. inputQueued counts the entries with input
// set, so callers can ask whether keyboard input waits without walking the queue.
struct MessageQueueState {
    std::mutex lock;
    std::condition_variable posted;
    std::deque<QueuedMessage> queue;
    std::size_t inputQueued = 0;
    bool closed = false;
    bool programThreadKnown = false;
    std::thread::id programThread;
    bool otherThreadsPost = false;
    Modifiers current;        // the key state as of the message being handled
    std::uint64_t alarm = 0;  // see WakeAt; the program's thread alone uses it
};

// Lives as long as the process: exit hooks may still post while the process ends.
MessageQueueState& Queue() {
    static MessageQueueState* state = new MessageQueueState;
    return *state;
}

// The first thread that takes from or waits on the queue becomes the program thread; later calls
// from other threads leave it unchanged.
void NoteProgramThread(MessageQueueState& q) {
    if (!q.programThreadKnown) {
        q.programThreadKnown = true;
        q.programThread = std::this_thread::get_id();
    }
}

bool Matches(const Message& m, WindowHandle filter) {
    return filter == 0 || m.window == filter;
}

// Takes the first message that matches the filter, which is not always the front. Taking an input
// message makes its modifiers the state that KeyHeld and TranslateMessage see.
bool TakeQueued(Message& out, WindowHandle filter) {
    MessageQueueState& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    NoteProgramThread(q);
    for (auto it = q.queue.begin(); it != q.queue.end(); ++it) {
        if (!Matches(it->message, filter)) continue;
        out = it->message;
        if (it->input) {
            q.current = it->modifiers;
            --q.inputQueued;
        }
        q.queue.erase(it);
        return true;
    }
    return false;
}

bool InputQueued() {
    MessageQueueState& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    return q.inputQueued > 0;
}

bool AnythingQueued() {
    MessageQueueState& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    return !q.queue.empty();
}

// atFront lets TranslateMessage put a character message ahead of everything else, so it is taken
// next.
void QueueInput(const Message& m, const Modifiers& modifiers, bool atFront) {
    MessageQueueState& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    QueuedMessage entry{m, true, modifiers};
    if (atFront) {
        q.queue.push_front(entry);
    } else {
        q.queue.push_back(entry);
    }
    ++q.inputQueued;
    q.posted.notify_all();
}

}  // namespace

bool PostMessage(WindowHandle window, std::uint32_t id, WParam wparam, LParam lparam) {
    MessageQueueState& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    // A post fails after CloseMessageQueue, or once kQueueCapacity entries are waiting.
    if (q.closed || q.queue.size() >= kQueueCapacity) return false;
    // Posts made before any thread is known as the program thread are not recorded.
    if (q.programThreadKnown && std::this_thread::get_id() != q.programThread) {
        q.otherThreadsPost = true;
    }
    q.queue.push_back({Message{window, id, wparam, lparam}, false, {}});
    q.posted.notify_all();
    return true;
}

void PostQuitMessage(int exitCode) {
    PostMessage(0, kMsgQuit, static_cast<WParam>(exitCode), 0);
}

// The backend is asked for input only when none is queued, so it is not pulled in while earlier
// input waits. Queued messages come before paint, which is built on the spot for the first marked
// window and never queued.
bool PeekMessage(Message& out, WindowHandle filter) {
    internal::Backend& backend = internal::CurrentBackend();
    if (!InputQueued()) backend.LookForInput(false);
    if (TakeQueued(out, filter)) return true;
    WindowHandle painted = 0;
    if (internal::FindPaintRequest(filter, painted)) {
        out = Message{painted, kMsgPaint, 0, 0};
        return true;
    }
    return false;
}

void TranslateMessage(const Message& msg) {
    // Only key-down messages translate, using the modifiers of the message taken last, so this
    // must be called right after taking that message.
    if (msg.id != kMsgKeyDown && msg.id != kMsgSysKeyDown) return;
    Modifiers modifiers;
    {
        MessageQueueState& q = Queue();
        std::lock_guard<std::mutex> hold(q.lock);
        modifiers = q.current;
    }
    std::uint8_t character = 0;
    if (!CharacterForKey(static_cast<Key>(msg.wparam), modifiers, PacketCharacter(msg.lparam),
                         character)) {
        return;
    }
    std::uint32_t id = msg.id == kMsgSysKeyDown ? kMsgSysChar : kMsgChar;
    // The character goes in wparam and the key message's lparam is kept; a system key down gives
    // kMsgSysChar.
    QueueInput(Message{msg.window, id, character, msg.lparam}, modifiers, true);
}

LResult DispatchMessage(const Message& msg) {
    WindowProc proc = internal::ProcOf(msg.window);
    if (!proc) return 0;
    // Paint goes through SendPaint so that a handler that never calls BeginPaint still clears the
    // window's paint request.
    if (msg.id == kMsgPaint) return internal::SendPaint(msg.window, proc, msg.wparam, msg.lparam);
    return proc(msg.window, msg.id, msg.wparam, msg.lparam);
}

// Returns as soon as a message or paint request waits, or once the alarm set by WakeAt has passed.
// Otherwise it asks the backend for input and then waits through the backend until the alarm.
void WaitMessage() {
    internal::Backend& backend = internal::CurrentBackend();
    {
        MessageQueueState& q = Queue();
        std::lock_guard<std::mutex> hold(q.lock);
        NoteProgramThread(q);
    }
    MessageQueueState& q = Queue();
    for (;;) {
        WindowHandle painted = 0;
        if (AnythingQueued() || internal::FindPaintRequest(0, painted)) return;
        if (!InputQueued()) backend.LookForInput(true);
        if (AnythingQueued()) return;
        if (q.alarm != 0 && backend.TickCount() >= q.alarm) {
            // The alarm fires once: it is cleared before returning.
            q.alarm = 0;
            return;
        }
        backend.WaitForInput(q.alarm);
    }
}

namespace internal {

// How long a wait may last so that it ends by wakeAt. With slice 50 and now 100, wakeAt 0 gives
// 50, wakeAt 90 gives 1 and wakeAt 130 gives 30.
unsigned SliceBefore(std::uint64_t now, std::uint64_t wakeAt, unsigned slice) {
    if (wakeAt == 0) return slice;
    if (wakeAt <= now) return 1;
    return static_cast<unsigned>(std::min<std::uint64_t>(slice, wakeAt - now));
}

}  // namespace internal

void WakeAt(std::uint64_t tick) {
    MessageQueueState& q = Queue();
    // Keeps the earliest alarm; a tick of 0 sets none.
    if (tick != 0 && (q.alarm == 0 || tick < q.alarm)) q.alarm = tick;
}

bool KeyHeld(Key key) {
    MessageQueueState& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    // Only Ctrl, Alt and Shift are tracked; any other key reads as not held.
    switch (key) {
        case kKeyControl:
            return q.current.ctrl;
        case kKeyAlt:
            return q.current.alt;
        case kKeyShift:
            return q.current.shift;
        default:
            return false;
    }
}

namespace internal {

bool DeliverInput(const InputEvent& event) {
    WindowHandle focus = FocusWindow();
    // With no focused window the event is dropped here, and the caller sees false.
    if (focus == 0) return false;
    if (event.kind == InputEvent::Kind::Close) {
        QueueInput(Message{focus, kMsgClose, 0, 0}, event.modifiers, false);
        return true;
    }
    QueueInput(KeyMessageFor(event, focus), event.modifiers, false);
    return true;
}

bool WaitForPostedMessage(unsigned milliseconds) {
    MessageQueueState& q = Queue();
    std::unique_lock<std::mutex> hold(q.lock);
    // True as soon as anything is queued; false when the time runs out with the queue still empty.
    return q.posted.wait_for(hold, std::chrono::milliseconds(milliseconds),
                             [&q] { return !q.queue.empty(); });
}

bool OtherThreadsPost() {
    MessageQueueState& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    return q.otherThreadsPost;
}

// The process is ending: posts fail from now on.
void CloseMessageQueue() {
    MessageQueueState& q = Queue();
    std::lock_guard<std::mutex> hold(q.lock);
    q.closed = true;
}

}  // namespace internal
}  // namespace plat
