// Wakes a backend's own wait (an SDL event wait, a poll on the terminal) when another thread
// (the sound device, a voice) posts a message while the program waits: the backend's wait and
// the layer's queue are separate waits, and this thread bridges them by calling `wake`, which
// must be safe from any thread.
#pragma once
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace plat::internal {

class PostWatcher {
public:
    explicit PostWatcher(std::function<void()> wake);
    ~PostWatcher();
    PostWatcher(const PostWatcher&) = delete;
    PostWatcher& operator=(const PostWatcher&) = delete;
    // The program is about to wait: call `wake` once when a message is posted.
    void Arm();
    void Disarm();

private:
    void Run();

    std::function<void()> wake_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool armed_ = false;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace plat::internal
