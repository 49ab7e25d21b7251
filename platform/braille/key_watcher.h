// Wakes the program's wait when the BrlAPI server has news for it (a key of the display): a
// thread looks at the connection's socket while the program is not reading it, posts one wake-up
// message when something comes, and waits to be armed again. The program reads the news itself.
#pragma once
#include <condition_variable>
#include <mutex>
#include <thread>

namespace plat::braille {

class KeyWatcher {
public:
    explicit KeyWatcher(int fd);
    // Stops the thread (within a tenth of a second) before the socket may be closed.
    ~KeyWatcher();
    KeyWatcher(const KeyWatcher&) = delete;
    KeyWatcher& operator=(const KeyWatcher&) = delete;
    // The program has read all there was: wake it at the next news.
    void Arm();

private:
    void Run();

    int fd_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool armed_ = true;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace plat::braille
