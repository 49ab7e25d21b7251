// The sound device straight over a PulseAudio server (PipeWire's included), where one answers.
//
// Through SDL's audio callback a sound server is fed a fixed period of samples at a time, silence
// included, so the server's buffer must be tiny for a new sound not to wait behind the silence
// queued before it: SDL asks for 4 ms, which any stall of 5 ms (a busy machine, the server's own
// thread) turns into a drop-out. Here the stream is fed only with sound, and as much as the
// server asks: it holds up to 20 ms ahead, yet a sound after a pause starts at once, because
// nothing is queued before it, and a reset flushes the server's buffer, so what was written
// is not heard. The stream stays open between sounds and goes after an idle while, as the SDL
// device does. Everything here runs under the lock of libpulse's own loop thread, which calls
// the write and timer callbacks; the program's thread takes the lock only to queue, reset, open
// and close.
#include <pulse/pulseaudio.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl.h"

namespace plat::sdl {
namespace {

// What the server holds ahead, and the least it asks for at a time.
constexpr pa_usec_t kAheadUs = 20 * PA_USEC_PER_MSEC;
constexpr pa_usec_t kRequestUs = 5 * PA_USEC_PER_MSEC;
// A block is handed back once everything before its end has surely been played: it was
// written at most kAheadUs before being heard, the sink renders half of that in advance.
constexpr pa_usec_t kHeardAfterUs = kAheadUs + kAheadUs / 2;
// More blocks than the wave output ever lends at once; a block beyond it is handed straight back.
constexpr std::size_t kQueueCapacity = 64;
constexpr pa_usec_t kIdleCloseUs = 5 * PA_USEC_PER_SEC;

struct Written {
    WaveBlock* block = nullptr;
    pa_usec_t heardAt = 0;
};

template <typename T>
struct Ring {
    std::array<T, kQueueCapacity> items{};
    std::size_t head = 0, count = 0;
    bool Full() const { return count == kQueueCapacity; }
    T& Front() { return items[head]; }
    void Push(const T& t) { items[(head + count++) % kQueueCapacity] = t; }
    T Pop() {
        T t = items[head];
        head = (head + 1) % kQueueCapacity;
        --count;
        return t;
    }
};

struct PulseWaveState {
    bool tried = false;
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    pa_stream* stream = nullptr;
    WaveFormat format;
    bool inUse = false;
    pa_usec_t releasedAt = 0;
    Ring<WaveBlock*> queued;   // not yet all written
    std::uint32_t offset = 0;  // bytes of the front block written
    Ring<Written> written;     // written, handed back once heard
    pa_time_event* heardTimer = nullptr;
    pa_time_event* idleTimer = nullptr;
};

PulseWaveState& State() {
    static PulseWaveState state;
    return state;
}

void Signal(pa_context*, void*) {
    pa_threaded_mainloop_signal(State().loop, 0);
}

// ---- handing blocks back (loop locked) ----

void HandBackHeard(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*);

void ArmHeardTimer(PulseWaveState& s) {
    if (s.written.count == 0) return;
    const pa_usec_t at = s.written.Front().heardAt;
    if (s.heardTimer) {
        pa_context_rttime_restart(s.context, s.heardTimer, at);
    } else {
        s.heardTimer = pa_context_rttime_new(s.context, at, HandBackHeard, nullptr);
    }
}

void HandBackHeard(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    PulseWaveState& s = State();
    const pa_usec_t now = pa_rtclock_now();
    while (s.written.count > 0 && s.written.Front().heardAt <= now) {
        WaveBlockPlayed(*s.written.Pop().block);
    }
    ArmHeardTimer(s);
}

void HandBackAll(PulseWaveState& s) {
    while (s.written.count > 0) WaveBlockPlayed(*s.written.Pop().block);
    while (s.queued.count > 0) WaveBlockPlayed(*s.queued.Pop());
    s.offset = 0;
}

// A stream that failed (the server went away) plays nothing more: what it held goes back, so
// that nobody waits for it.
void StreamChanged(pa_stream* stream, void*) {
    PulseWaveState& s = State();
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) HandBackAll(s);
    pa_threaded_mainloop_signal(s.loop, 0);
}

bool Ready(const PulseWaveState& s) {
    return s.stream && pa_stream_get_state(s.stream) == PA_STREAM_READY;
}

// ---- feeding the server (loop locked) ----

// A block written whole waits to be handed back; should more wait than there is room for, the
// oldest goes back early (it was written 30 ms before the newest at most).
void NoteWritten(PulseWaveState& s, WaveBlock* block) {
    if (s.written.Full()) WaveBlockPlayed(*s.written.Pop().block);
    s.written.Push(Written{block, pa_rtclock_now() + kHeardAfterUs});
    ArmHeardTimer(s);
}

void Feed(PulseWaveState& s) {
    if (!Ready(s)) return;
    std::size_t room = pa_stream_writable_size(s.stream);
    if (room == static_cast<std::size_t>(-1)) return;
    bool wrote = false;
    while (room > 0 && s.queued.count > 0) {
        WaveBlock* front = s.queued.Front();
        const std::size_t n = std::min<std::size_t>(room, front->length - s.offset);
        // No free callback: libpulse copies the bytes, so the block is the caller's again.
        if (n > 0 && pa_stream_write(s.stream, front->data + s.offset, n, nullptr, 0,
                                     PA_SEEK_RELATIVE) != 0) {
            break;
        }
        room -= n;
        s.offset += static_cast<std::uint32_t>(n);
        wrote = wrote || n > 0;
        if (s.offset < front->length) break;
        s.offset = 0;
        NoteWritten(s, s.queued.Pop());
    }
    // A sound shorter than the start threshold still plays: with nothing more to come, the
    // server is told to start now.
    if (wrote && s.queued.count == 0) {
        if (pa_operation* o = pa_stream_trigger(s.stream, nullptr, nullptr)) pa_operation_unref(o);
    }
}

// On libpulse's loop thread, which feeds a buffer of 20 ms and so must run when the server asks.
void WriteRequested(pa_stream*, std::size_t, void*) {
    AskForRealTime();
    Feed(State());
}

// ---- the stream's life (loop locked) ----

pa_sample_spec SpecOf(const WaveFormat& f) {
    pa_sample_spec sampleSpec{};
    sampleSpec.format = f.bits == 8 ? PA_SAMPLE_U8 : PA_SAMPLE_S16LE;
    sampleSpec.rate = static_cast<std::uint32_t>(f.rate);
    sampleSpec.channels = static_cast<std::uint8_t>(f.channels);
    return sampleSpec;
}

bool SameFormat(const WaveFormat& a, const WaveFormat& b) {
    return a.rate == b.rate && a.bits == b.bits && a.channels == b.channels;
}

// On a format change (`playOut`, on the program's thread) what the device already gave the
// server is played out first, so as not to cut the end of the sound before the new one.
void CloseStream(PulseWaveState& s, bool playOut) {
    if (!s.stream) return;
    HandBackAll(s);
    if (playOut) {
        pa_threaded_mainloop_unlock(s.loop);
        ::usleep(static_cast<useconds_t>(kHeardAfterUs));
        pa_threaded_mainloop_lock(s.loop);
    }
    pa_stream_set_write_callback(s.stream, nullptr, nullptr);
    pa_stream_set_state_callback(s.stream, nullptr, nullptr);
    pa_stream_disconnect(s.stream);
    pa_stream_unref(s.stream);
    s.stream = nullptr;
}

// Waits for the stream to be ready; false when the server refused it.
bool WaitUntilReady(PulseWaveState& s) {
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(s.stream);
        if (state == PA_STREAM_READY) return true;
        if (!PA_STREAM_IS_GOOD(state)) return false;
        pa_threaded_mainloop_wait(s.loop);
    }
}

int OpenStream(PulseWaveState& s, const WaveFormat& format) {
    const pa_sample_spec sampleSpec = SpecOf(format);
    s.stream = pa_stream_new(s.context, "Kelmar", &sampleSpec, nullptr);
    if (!s.stream) return kWaveBadDevice;
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = static_cast<std::uint32_t>(pa_usec_to_bytes(kAheadUs, &sampleSpec));
    attr.minreq = static_cast<std::uint32_t>(pa_usec_to_bytes(kRequestUs, &sampleSpec));
    attr.prebuf = attr.minreq;
    attr.fragsize = static_cast<std::uint32_t>(-1);
    pa_stream_set_state_callback(s.stream, StreamChanged, nullptr);
    pa_stream_set_write_callback(s.stream, WriteRequested, nullptr);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_ADJUST_LATENCY);
    if (pa_stream_connect_playback(s.stream, nullptr, &attr, flags, nullptr, nullptr) != 0 ||
        !WaitUntilReady(s)) {
        std::fprintf(stderr, "sound: the PulseAudio stream cannot be opened (%s)\n",
                     pa_strerror(pa_context_errno(s.context)));
        pa_stream_unref(s.stream);
        s.stream = nullptr;
        return kWaveBadDevice;
    }
    s.format = format;
    return kWaveOk;
}

void CloseWhenIdle(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    PulseWaveState& s = State();
    if (!s.inUse && s.stream && pa_rtclock_now() - s.releasedAt >= kIdleCloseUs) {
        CloseStream(s, false);
    }
}

// ---- the connection ----

void Disconnect(PulseWaveState& s) {
    if (s.context) {
        pa_context_disconnect(s.context);
        pa_context_unref(s.context);
        s.context = nullptr;
    }
    if (s.loop) {
        pa_threaded_mainloop_free(s.loop);
        s.loop = nullptr;
    }
}

// A server that does not answer is no server: nothing is spawned and nothing waited for.
bool Connect(PulseWaveState& s) {
    s.loop = pa_threaded_mainloop_new();
    if (!s.loop) return false;
    s.context = pa_context_new(pa_threaded_mainloop_get_api(s.loop), "Kelmar");
    if (!s.context) {
        Disconnect(s);
        return false;
    }
    pa_context_set_state_callback(s.context, Signal, nullptr);
    if (pa_context_connect(s.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) != 0 ||
        pa_threaded_mainloop_start(s.loop) != 0) {
        Disconnect(s);
        return false;
    }
    pa_threaded_mainloop_lock(s.loop);
    pa_context_state_t state;
    while ((state = pa_context_get_state(s.context)) != PA_CONTEXT_READY &&
           PA_CONTEXT_IS_GOOD(state)) {
        pa_threaded_mainloop_wait(s.loop);
    }
    pa_threaded_mainloop_unlock(s.loop);
    if (state == PA_CONTEXT_READY) return true;
    pa_threaded_mainloop_stop(s.loop);
    Disconnect(s);
    return false;
}

// ---- the device ----

class LoopLock {
public:
    explicit LoopLock(PulseWaveState& s) : loop_(s.loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

int Open(const WaveFormat& format) {
    PulseWaveState& s = State();
    LoopLock hold(s);
    if (pa_context_get_state(s.context) != PA_CONTEXT_READY) {
        std::fprintf(stderr, "sound: the PulseAudio server has gone\n");
        return kWaveNoDriver;
    }
    s.inUse = true;
    if (s.stream && SameFormat(s.format, format)) return kWaveOk;
    CloseStream(s, true);
    const int result = OpenStream(s, format);
    if (result != kWaveOk) s.inUse = false;
    return result;
}

void Play(WaveBlock& block) {
    PulseWaveState& s = State();
    LoopLock hold(s);
    if (!Ready(s) || s.queued.Full()) {
        if (Ready(s)) std::fprintf(stderr, "sound: too many blocks queued; one is skipped\n");
        WaveBlockPlayed(block);
        return;
    }
    s.queued.Push(&block);
    Feed(s);
}

// What the server holds is dropped with the blocks, so nothing queued is heard after this.
void Reset() {
    PulseWaveState& s = State();
    LoopLock hold(s);
    if (s.stream && (s.queued.count > 0 || s.written.count > 0)) {
        if (pa_operation* o = pa_stream_flush(s.stream, nullptr, nullptr)) pa_operation_unref(o);
    }
    HandBackAll(s);
}

// The wave output is done with the device: what it wrote plays out, the stream stays for the
// next sound, and a timer closes it if none comes.
void Close() {
    PulseWaveState& s = State();
    LoopLock hold(s);
    HandBackAll(s);
    if (!s.inUse) return;
    s.inUse = false;
    s.releasedAt = pa_rtclock_now();
    if (!s.stream) return;
    const pa_usec_t at = s.releasedAt + kIdleCloseUs + 100 * PA_USEC_PER_MSEC;
    if (s.idleTimer) {
        pa_context_rttime_restart(s.context, s.idleTimer, at);
    } else {
        s.idleTimer = pa_context_rttime_new(s.context, at, CloseWhenIdle, nullptr);
    }
}

constexpr WaveDeviceOps kPulse{"pulseaudio", Open, Play, Reset, Close};

}  // namespace

const WaveDeviceOps* PulseWaveDevice() {
    PulseWaveState& s = State();
    if (!s.tried) {
        s.tried = true;
        if (!Connect(s)) return nullptr;
    }
    return s.loop ? &kPulse : nullptr;
}

}  // namespace plat::sdl
