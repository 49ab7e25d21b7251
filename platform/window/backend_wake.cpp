/*
 * The constructor starts a thread that sleeps until Arm. It then waits on the posted-message queue
 * in slices of kWatchSlice ms. It calls `wake` at most once for each Arm, and Disarm withdraws a
 * pending Arm. The destructor sets stop_ and joins the thread.
 */
#include "platform/window/backend_wake.h"

#include "platform/window/backend.h"

namespace plat::internal {
namespace {

// How long the watcher waits for a posted message before it looks whether it is still wanted.
constexpr unsigned kWatchSlice = 250;

}  // namespace

PostWatcher::PostWatcher(std::function<void()> wake)
    : wake_(std::move(wake)), thread_([this] { Run(); }) {}

PostWatcher::~PostWatcher() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void PostWatcher::Arm() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        armed_ = true;
    }
    changed_.notify_all();
}

void PostWatcher::Disarm() {
    std::lock_guard<std::mutex> hold(lock_);
    armed_ = false;
}

void PostWatcher::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return stop_ || armed_; });
        if (stop_) return;
        // The lock is released during the slice so that Arm, Disarm and the destructor never wait
        // up to 250 ms for it. The destructor's join still waits for the slice to end.
        hold.unlock();
        const bool posted = WaitForPostedMessage(kWatchSlice);
        hold.lock();
        // armed_ is checked again because Disarm may have come during the slice. Clearing it makes
        // `wake` fire only once per Arm.
        if (posted && armed_) {
            armed_ = false;
            wake_();
        }
    }
}

}  // namespace plat::internal
