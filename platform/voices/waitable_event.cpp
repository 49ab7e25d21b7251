/*
 * Each event is a slot in a fixed table of kMaxEvents, and every slot has its own mutex and
 * condition variable. A handle is the slot's place plus one, so 0 never names a slot. Create
 * claims the first free slot. Set marks the slot and wakes all its waiters. Close frees the slot
 * and wakes its waiters too, and a waiter woken that way reports kWaitFailed. Reset only clears
 * the mark.
 */
#include "platform/voices/waitable_event.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace plat {
namespace {

struct EventSlot {
    std::mutex lock;
    std::condition_variable changed;
    bool used = false;
    bool signalled = false;
};

struct EventTable {
    EventSlot slots[kMaxEvents];
};

EventTable& Events() {
    static EventTable table;
    return table;
}

EventSlot* SlotOf(EventHandle handle) {
    // Handles 1 to kMaxEvents map to slots 0 to kMaxEvents-1. For example, handle 32 gives
    // slots[31], and handles 0 and 33 give null.
    if (handle < 1 || handle > kMaxEvents) return nullptr;
    return &Events().slots[handle - 1];
}

}  // namespace

EventHandle CreateEventHandle(bool signalled) {
    for (int i = 0; i < kMaxEvents; ++i) {
        EventSlot& slot = Events().slots[i];
        std::lock_guard<std::mutex> hold(slot.lock);
        if (slot.used) continue;
        slot.used = true;
        slot.signalled = signalled;
        return i + 1;
    }
    return 0;
}

void CloseEventHandle(EventHandle handle) {
    if (EventSlot* slot = SlotOf(handle)) {
        std::lock_guard<std::mutex> hold(slot->lock);
        slot->used = false;
        slot->signalled = false;
        slot->changed.notify_all();
    }
}

void SetEventHandle(EventHandle handle) {
    if (EventSlot* slot = SlotOf(handle)) {
        std::lock_guard<std::mutex> hold(slot->lock);
        // Setting a closed slot does nothing, so a freed slot stays unsignalled.
        if (!slot->used) return;
        slot->signalled = true;
        slot->changed.notify_all();
    }
}

void ResetEventHandle(EventHandle handle) {
    if (EventSlot* slot = SlotOf(handle)) {
        std::lock_guard<std::mutex> hold(slot->lock);
        slot->signalled = false;
    }
}

int WaitForSingleObject(EventHandle handle, unsigned milliseconds) {
    EventSlot* slot = SlotOf(handle);
    if (!slot) return kWaitFailed;
    std::unique_lock<std::mutex> hold(slot->lock);
    if (!slot->used) return kWaitFailed;
    // The wait also ends if the slot is closed meanwhile. wait_for returns the predicate's last
    // value, so false means the time ran out unsignalled.
    bool set = slot->changed.wait_for(hold, std::chrono::milliseconds(milliseconds),
                                      [slot] { return slot->signalled || !slot->used; });
    if (!slot->used) return kWaitFailed;
    return set ? kWaitSignalled : kWaitTimeout;
}

}  // namespace plat
