// The thread that watches the BrlAPI connection for the program's wait.
#include "platform/braille/key_watcher.h"

#include <poll.h>

#include "platform/os/messages.h"

namespace plat::braille {
namespace {

// How long one look at the socket lasts, so that stopping never waits longer.
constexpr int kLookMs = 100;

}  // namespace

KeyWatcher::KeyWatcher(int fd) : fd_(fd), thread_([this] { Run(); }) {}

KeyWatcher::~KeyWatcher() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        stop_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void KeyWatcher::Arm() {
    {
        std::lock_guard<std::mutex> hold(lock_);
        armed_ = true;
    }
    changed_.notify_all();
}

void KeyWatcher::Run() {
    std::unique_lock<std::mutex> hold(lock_);
    for (;;) {
        changed_.wait(hold, [this] { return armed_ || stop_; });
        if (stop_) return;
        hold.unlock();
        pollfd watched{fd_, POLLIN, 0};
        const bool news = ::poll(&watched, 1, kLookMs) > 0;
        hold.lock();
        if (news && armed_ && !stop_) {
            armed_ = false;
            // To no window: it only ends the program's wait, which then reads the news.
            PostMessage(0, kMsgStopSpeechWake, 0, 0);
        }
    }
}

}  // namespace plat::braille
