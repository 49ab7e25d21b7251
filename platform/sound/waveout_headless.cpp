// The headless sound device: nothing is heard. By default a block is finished as soon as it is
// written and the virtual clock moves on by its playing time; with KELMAR_REALTIME=1 each block
// takes its playing time, measured by a timer thread that only hands blocks back (through
// WaveBlockPlayed, which posts a message).
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/headless/headless_time.h"
#include "platform/sound/waveout_device.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

struct RealTimePlayer {
    std::mutex lock;
    std::condition_variable changed;
    struct Entry {
        WaveBlock* block;
        Clock::time_point end;  // when the device has finished it
    };
    std::deque<Entry> queue;
    Clock::time_point playhead{};  // when the last queued block ends
    unsigned generation = 0;       // raised by every reset
    bool threadStarted = false;
};

struct HeadlessWaveState {
    bool realTime = false;
    int bytesPerSecond = 11025;
    RealTimePlayer* player = nullptr;  // created on first real-time use, lives with the process
    std::uint64_t playedMicros = 0;    // virtual playing time not yet passed on
};

HeadlessWaveState& State() {
    static HeadlessWaveState state;
    return state;
}

Clock::duration PlayingTime(const WaveBlock& block, int bytesPerSecond) {
    auto micros = static_cast<long long>(block.length) * 1000000LL / bytesPerSecond;
    return std::chrono::microseconds(micros);
}

// Hands back the front block when its time is up. The block is handed back under the lock, so
// that a reset never returns before a block the timer already took has been posted.
void RunTimer(RealTimePlayer* p) {
    std::unique_lock<std::mutex> hold(p->lock);
    for (;;) {
        p->changed.wait(hold, [p] { return !p->queue.empty(); });
        RealTimePlayer::Entry front = p->queue.front();
        unsigned generation = p->generation;
        p->changed.wait_until(hold, front.end,
                              [p, generation] { return p->generation != generation; });
        if (p->generation != generation || Clock::now() < front.end) continue;
        p->queue.pop_front();
        WaveBlockPlayed(*front.block);
    }
}

// Virtual time moves on by the block's playing time, kept in microseconds so that many short
// blocks add up right.
void PassVirtualTime(HeadlessWaveState& s, const WaveBlock& block) {
    s.playedMicros += static_cast<std::uint64_t>(block.length) * 1000000u /
                      static_cast<std::uint64_t>(s.bytesPerSecond);
    std::uint64_t wholeMs = s.playedMicros / 1000;
    s.playedMicros %= 1000;
    if (wholeMs > 0) headless::AdvanceVirtualTime(wholeMs);
}

RealTimePlayer& Player() {
    HeadlessWaveState& s = State();
    if (!s.player) s.player = new RealTimePlayer;
    if (!s.player->threadStarted) {
        s.player->threadStarted = true;
        std::thread(RunTimer, s.player).detach();
    }
    return *s.player;
}

int Open(const WaveFormat& format) {
    HeadlessWaveState& s = State();
    s.realTime = headless::RealTime();
    s.bytesPerSecond = format.bytesPerSecond > 0 ? format.bytesPerSecond : 1;
    return kWaveOk;
}

void Play(WaveBlock& block) {
    HeadlessWaveState& s = State();
    if (!s.realTime) {
        PassVirtualTime(s, block);
        WaveBlockPlayed(block);
        return;
    }
    RealTimePlayer& p = Player();
    std::lock_guard<std::mutex> hold(p.lock);
    Clock::time_point now = Clock::now();
    if (p.queue.empty() || p.playhead < now) p.playhead = now;
    p.playhead += PlayingTime(block, s.bytesPerSecond);
    p.queue.push_back({&block, p.playhead});
    p.changed.notify_all();
}

void Reset() {
    HeadlessWaveState& s = State();
    if (!s.player) return;
    RealTimePlayer& p = *s.player;
    std::lock_guard<std::mutex> hold(p.lock);
    for (const RealTimePlayer::Entry& e : p.queue) WaveBlockPlayed(*e.block);
    p.queue.clear();
    p.playhead = Clock::now();
    ++p.generation;
    p.changed.notify_all();
}

void Close() {}

constexpr WaveDeviceOps kHeadless{"headless", Open, Play, Reset, Close};

}  // namespace

const WaveDeviceOps& HeadlessWaveDevice() {
    return kHeadless;
}

}  // namespace plat
