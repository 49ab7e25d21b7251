// The sound device straight over a PulseAudio server (PipeWire's included), where one answers.
//
// Through SDL's audio callback a sound server is fed a fixed period of samples at a time, silence
// included, so the server's buffer must be tiny for a new sound not to wait behind the silence
// queued before it, and any stall of the feeding thread longer than that buffer is a drop-out.
// Here the stream is fed only with sound, as much as the server takes: it holds 150 ms ahead
// (pulse_server.h), so a busy machine does not starve it, yet a sound after a pause starts at
// once, because nothing is queued before it, and a reset flushes the server's queue, so what
// was written is not heard. The blocks are in memory before they are queued: the loop thread
// only copies. The stream stays open between sounds and goes after an idle while, as the SDL
// device does. Everything here runs under the lock of libpulse's loop thread, which calls the
// write and timer callbacks; the program's thread takes the lock only to queue, reset, open and
// close.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl.h"
#include "platform/sound/pulse_server.h"
#include "platform/sound/realtime.h"

namespace plat::sdl {
namespace {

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
    pulse::Connection* server = nullptr;
    pa_stream* stream = nullptr;
    WaveFormat format;
    pa_sample_spec sampleSpec{};
    pulse::Playout playout;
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

// ---- handing blocks back (loop locked) ----

void HandBackHeard(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*);

void ArmHeardTimer(PulseWaveState& s) {
    if (s.written.count == 0) return;
    const pa_usec_t at = s.written.Front().heardAt;
    if (s.heardTimer) {
        pa_context_rttime_restart(s.server->context, s.heardTimer, at);
    } else {
        s.heardTimer = pa_context_rttime_new(s.server->context, at, HandBackHeard, nullptr);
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
    pa_threaded_mainloop_signal(s.server->loop, 0);
}

bool Ready(const PulseWaveState& s) {
    return pulse::Ready(s.stream);
}

// ---- feeding the server (loop locked) ----

// A block written whole waits to be handed back until it has been heard; should more wait than
// there is room for, the oldest goes back early.
void NoteWritten(PulseWaveState& s, WaveBlock* block) {
    if (s.written.Full()) WaveBlockPlayed(*s.written.Pop().block);
    s.written.Push(Written{block, s.playout.until + pulse::kSinkUs});
    ArmHeardTimer(s);
}

// Writes up to `room` bytes of the stream from the front block; gives the block's bytes taken,
// 0 when the server refused them. 8-bit sound goes as 16-bit: PipeWire fills a starved or
// flushed 8-bit stream with zero bytes, which in unsigned samples is not silence but the lowest
// level, a loud click and a hum of direct current until the stream closes.
std::size_t WriteFront(PulseWaveState& s, const WaveBlock& front, std::size_t room) {
    const std::uint8_t* from = front.data + s.offset;
    std::size_t n = front.length - s.offset;
    if (s.format.bits != 8) {
        n = std::min(n, room);
        return pa_stream_write(s.stream, from, n, nullptr, 0, PA_SEEK_RELATIVE) == 0 ? n : 0;
    }
    std::array<std::int16_t, 2048> wide;
    n = std::min(std::min(n, room / 2), wide.size());
    for (std::size_t i = 0; i < n; ++i) wide[i] = static_cast<std::int16_t>((from[i] - 128) << 8);
    return pa_stream_write(s.stream, wide.data(), n * 2, nullptr, 0, PA_SEEK_RELATIVE) == 0 ? n : 0;
}

// No free callback: libpulse copies the bytes, so the block is the caller's again.
void Feed(PulseWaveState& s) {
    if (!Ready(s)) return;
    const std::size_t writable = pa_stream_writable_size(s.stream);
    if (writable == static_cast<std::size_t>(-1)) return;
    const std::size_t perByte = s.format.bits == 8 ? 2 : 1;  // stream bytes per block byte
    std::size_t room = writable;
    bool wrote = false;
    while (room >= perByte && s.queued.count > 0) {
        WaveBlock* front = s.queued.Front();
        const std::size_t n = front->length > s.offset ? WriteFront(s, *front, room) : 0;
        if (n == 0 && front->length > s.offset) break;
        room -= n * perByte;
        s.playout.Written(n * perByte, s.sampleSpec);
        s.offset += static_cast<std::uint32_t>(n);
        wrote = wrote || n > 0;
        if (s.offset < front->length) continue;
        s.offset = 0;
        NoteWritten(s, s.queued.Pop());
    }
    // The end of a sound plays now, however short, with nothing more to come.
    if (wrote && s.queued.count == 0) pulse::EndSound(s.stream, s.sampleSpec, s.playout);
}

// On libpulse's loop thread, which must run when the server asks.
void WriteRequested(pa_stream*, std::size_t, void*) {
    AskForRealTime();
    Feed(State());
}

// ---- the stream's life (loop locked) ----

pa_sample_spec SpecOf(const WaveFormat& f) {
    pa_sample_spec sampleSpec{};
    sampleSpec.format = PA_SAMPLE_S16LE;  // 8-bit blocks are widened as they are written
    sampleSpec.rate = static_cast<std::uint32_t>(f.rate);
    sampleSpec.channels = static_cast<std::uint8_t>(f.channels);
    return sampleSpec;
}

bool SameFormat(const WaveFormat& a, const WaveFormat& b) {
    return a.rate == b.rate && a.bits == b.bits && a.channels == b.channels;
}

void CloseStream(PulseWaveState& s) {
    if (!s.stream) return;
    HandBackAll(s);
    pulse::ClosePlayback(s.stream);
    s.playout.Flushed();
}

// On a format change (on the program's thread) what the device already gave the server is
// played out first, so as not to cut the end of the sound before the new one.
void PlayOut(PulseWaveState& s) {
    HandBackAll(s);
    const pa_usec_t now = pa_rtclock_now(), heard = s.playout.until + pulse::kSinkUs;
    if (!s.stream || heard <= now) return;
    pa_threaded_mainloop_unlock(s.server->loop);
    ::usleep(static_cast<useconds_t>(heard - now));
    pa_threaded_mainloop_lock(s.server->loop);
}

int OpenStream(PulseWaveState& s, const WaveFormat& format) {
    s.sampleSpec = SpecOf(format);
    s.stream = pulse::OpenPlayback(*s.server, s.sampleSpec, StreamChanged, WriteRequested);
    if (!s.stream) return kWaveBadDevice;
    s.format = format;
    s.playout.Flushed();
    return kWaveOk;
}

// The stream of the old format goes only once the new one is connected. A sink left with no
// stream at all, even for a moment, goes back to its idle latency (2 s on PulseAudio's null
// sink) and renders that much silence ahead; a new stream's first sound then waits behind it,
// a hole of up to two seconds between a recording and the voice.
int ReopenStream(PulseWaveState& s, const WaveFormat& format) {
    PlayOut(s);
    pa_stream* previous = s.stream;
    s.stream = nullptr;
    const int result = OpenStream(s, format);
    pulse::ClosePlayback(previous);
    return result;
}

void CloseWhenIdle(pa_mainloop_api*, pa_time_event*, const struct timeval*, void*) {
    PulseWaveState& s = State();
    if (!s.inUse && s.stream && pa_rtclock_now() - s.releasedAt >= kIdleCloseUs) {
        CloseStream(s);
    }
}

// ---- the device ----

int Open(const WaveFormat& format) {
    PulseWaveState& s = State();
    pulse::LoopLock hold(*s.server);
    if (pa_context_get_state(s.server->context) != PA_CONTEXT_READY) {
        std::fprintf(stderr, "sound: the PulseAudio server has gone\n");
        return kWaveNoDriver;
    }
    s.inUse = true;
    if (s.stream && SameFormat(s.format, format)) return kWaveOk;
    const int result = ReopenStream(s, format);
    if (result != kWaveOk) s.inUse = false;
    return result;
}

void Play(WaveBlock& block) {
    PulseWaveState& s = State();
    pulse::LoopLock hold(*s.server);
    if (!Ready(s) || s.queued.Full()) {
        if (Ready(s)) std::fprintf(stderr, "sound: too many blocks queued; one is skipped\n");
        WaveBlockPlayed(block);
        return;
    }
    s.queued.Push(&block);
    Feed(s);
}

// What the server holds is dropped with the blocks, so nothing queued is heard after this; the
// silence after the last sound too, so that the next one does not wait behind it.
void Reset() {
    PulseWaveState& s = State();
    pulse::LoopLock hold(*s.server);
    if (s.stream && (s.queued.count > 0 || s.written.count > 0 || s.playout.Playing())) {
        pulse::Flush(s.stream);
    }
    s.playout.Flushed();
    HandBackAll(s);
}

// The wave output is done with the device: what it wrote plays out, the stream stays for the
// next sound, and a timer closes it if none comes.
void Close() {
    PulseWaveState& s = State();
    pulse::LoopLock hold(*s.server);
    HandBackAll(s);
    if (!s.inUse) return;
    s.inUse = false;
    s.releasedAt = pa_rtclock_now();
    if (!s.stream) return;
    const pa_usec_t at = s.releasedAt + kIdleCloseUs + 100 * PA_USEC_PER_MSEC;
    if (s.idleTimer) {
        pa_context_rttime_restart(s.server->context, s.idleTimer, at);
    } else {
        s.idleTimer = pa_context_rttime_new(s.server->context, at, CloseWhenIdle, nullptr);
    }
}

constexpr WaveDeviceOps kPulse{"pulseaudio", Open, Play, Reset, Close};

}  // namespace

const WaveDeviceOps* PulseWaveDevice() {
    PulseWaveState& s = State();
    if (!s.server) s.server = pulse::Server();
    return s.server ? &kPulse : nullptr;
}

}  // namespace plat::sdl
