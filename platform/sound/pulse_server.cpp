// The shared PulseAudio connection and the streams' common buffer.
#include "platform/sound/pulse_server.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace plat::pulse {
namespace {

struct PulseServerState {
    Connection connection;
};

// A function-local static, so the connection exists from the first call on. Signal reaches it
// through here because the callbacks are registered with null user data.
PulseServerState& State() {
    static PulseServerState state;
    return state;
}

// The context's state callback, run on the loop thread. It wakes every thread waiting on the loop,
// so WaitForContext re-reads the state.
void Signal(pa_context*, void*) {
    pa_threaded_mainloop_signal(State().connection.loop, 0);
}

// Handles a partly built connection: each null field is skipped and cleared. The context goes
// before the loop whose API it was made with.
void Disconnect(Connection& c) {
    if (c.context) {
        pa_context_disconnect(c.context);
        pa_context_unref(c.context);
        c.context = nullptr;
    }
    if (c.loop) {
        pa_threaded_mainloop_free(c.loop);
        c.loop = nullptr;
    }
}

// Returns READY or the first state that is not good. The lock is held while checking;
// pa_threaded_mainloop_wait releases it while asleep, and Signal wakes it.
pa_context_state_t WaitForContext(Connection& c) {
    LoopLock hold(c);
    pa_context_state_t state;
    while ((state = pa_context_get_state(c.context)) != PA_CONTEXT_READY &&
           PA_CONTEXT_IS_GOOD(state)) {
        pa_threaded_mainloop_wait(c.loop);
    }
    return state;
}

bool Connect(Connection& c) {
    c.loop = pa_threaded_mainloop_new();
    if (!c.loop) return false;
    c.context = pa_context_new(pa_threaded_mainloop_get_api(c.loop), "Kelmar");
    if (!c.context) {
        Disconnect(c);
        return false;
    }
    // Set before connecting, so no state change goes unsignalled.
    pa_context_set_state_callback(c.context, Signal, nullptr);
    // NOAUTOSPAWN: when no server runs, none is started and the context fails instead. The loop
    // thread then carries the connection forward.
    if (pa_context_connect(c.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) != 0 ||
        pa_threaded_mainloop_start(c.loop) != 0) {
        Disconnect(c);
        return false;
    }
    if (WaitForContext(c) == PA_CONTEXT_READY) return true;
    // The loop thread is stopped before Disconnect frees the loop. WaitForContext has already
    // released the lock, which stopping requires.
    pa_threaded_mainloop_stop(c.loop);
    Disconnect(c);
    return false;
}

// The caller holds the loop lock. The wait only ends when the stream's state callback signals the
// loop.
bool WaitUntilReady(Connection& c, pa_stream* stream) {
    for (;;) {
        const pa_stream_state_t state = pa_stream_get_state(stream);
        if (state == PA_STREAM_READY) return true;
        if (!PA_STREAM_IS_GOOD(state)) return false;
        pa_threaded_mainloop_wait(c.loop);
    }
}

// Whole frames, rounded down. For example, 150 ms at 16000 Hz mono 16-bit is 2400 frames, or 4800
// bytes.
std::uint32_t Bytes(pa_usec_t us, const pa_sample_spec& sampleSpec) {
    return static_cast<std::uint32_t>(pa_usec_to_bytes(us, &sampleSpec));
}

// The server keeps kHeldUs queued, asks for more in pieces of kRequestUs and, with early
// requests, renders only about one such piece into the sink: the rest stays in the stream's own
// queue, where a flush reaches it. A sound starts once a millisecond of it has arrived.
pa_buffer_attr BufferOf(const pa_sample_spec& sampleSpec) {
    pa_buffer_attr attr{};
    attr.maxlength = static_cast<std::uint32_t>(-1);
    attr.tlength = Bytes(kHeldUs, sampleSpec);
    attr.minreq = Bytes(kRequestUs, sampleSpec);
    // Below 1000 Hz one millisecond is under a frame and Bytes gives 0. The max keeps prebuf at
    // one frame. At 16000 Hz mono: tlength 4800, minreq 320, prebuf 32.
    attr.prebuf =
        std::max<std::uint32_t>(Bytes(PA_USEC_PER_MSEC, sampleSpec), pa_frame_size(&sampleSpec));
    attr.fragsize = static_cast<std::uint32_t>(-1);
    return attr;
}

}  // namespace

bool Wanted() {
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const char* way = std::getenv("KELMAR_SOUND");
    // For example, SDL_AUDIODRIVER=alsa or KELMAR_SOUND=sdl gives false.
    return (!driver || !*driver || std::strcmp(driver, "pulseaudio") == 0) &&
           !(way && std::strcmp(way, "sdl") == 0);
}

// Connected once, by whichever of the program's thread and a voice's thread asks first.
Connection* Server() {
    // Initialised once, with no other thread able to race it. A failed connect stays null for the
    // rest of the run; it is never retried.
    static Connection* const connection = [] {
        PulseServerState& s = State();
        return Connect(s.connection) ? &s.connection : nullptr;
    }();
    return connection;
}

pa_stream* OpenPlayback(Connection& c, const pa_sample_spec& sampleSpec,
                        pa_stream_notify_cb_t changed, pa_stream_request_cb_t wanted) {
    pa_stream* stream = pa_stream_new(c.context, "Kelmar", &sampleSpec, nullptr);
    if (!stream) return nullptr;
    const pa_buffer_attr attr = BufferOf(sampleSpec);
    // Set before connecting, so the first state change and the first request reach the caller.
    pa_stream_set_state_callback(stream, changed, nullptr);
    pa_stream_set_write_callback(stream, wanted, nullptr);
    const auto flags = static_cast<pa_stream_flags_t>(PA_STREAM_EARLY_REQUESTS);
    if (pa_stream_connect_playback(stream, nullptr, &attr, flags, nullptr, nullptr) != 0 ||
        !WaitUntilReady(c, stream)) {
        std::fprintf(stderr, "sound: the PulseAudio stream cannot be opened (%s)\n",
                     pa_strerror(pa_context_errno(c.context)));
        // The callbacks are cleared before the stream is dropped, so none runs on it afterwards.
        pa_stream_set_state_callback(stream, nullptr, nullptr);
        pa_stream_set_write_callback(stream, nullptr, nullptr);
        pa_stream_unref(stream);
        return nullptr;
    }
    return stream;
}

void ClosePlayback(pa_stream*& stream) {
    if (!stream) return;
    pa_stream_set_write_callback(stream, nullptr, nullptr);
    pa_stream_set_state_callback(stream, nullptr, nullptr);
    pa_stream_disconnect(stream);
    pa_stream_unref(stream);
    stream = nullptr;
}

void Flush(pa_stream* stream) {
    // The flush is not waited for; only the operation's reference is dropped.
    if (pa_operation* o = pa_stream_flush(stream, nullptr, nullptr)) pa_operation_unref(o);
}

void EndSound(pa_stream* stream, const pa_sample_spec& sampleSpec, Playout& playout) {
    const std::size_t bytes = pa_usec_to_bytes(kTailUs, &sampleSpec);
    void* silence = nullptr;
    std::size_t got = bytes;
    if (pa_stream_begin_write(stream, &silence, &got) == 0 && silence) {
        // The buffer libpulse offers may be larger than kTailUs, so only `bytes` of it are zeroed
        // and written. At 16000 Hz mono this is 640 bytes.
        got = std::min(got, bytes);
        std::memset(silence, 0, got);
        if (pa_stream_write(stream, silence, got, nullptr, 0, PA_SEEK_RELATIVE) == 0) {
            playout.Written(got, sampleSpec);
        }
    }
    // Reached even when no silence could be written.
    Trigger(stream);
}

void Trigger(pa_stream* stream) {
    if (pa_operation* o = pa_stream_trigger(stream, nullptr, nullptr)) pa_operation_unref(o);
}

bool Ready(pa_stream* stream) {
    return stream && pa_stream_get_state(stream) == PA_STREAM_READY;
}

pa_usec_t Playout::Written(std::size_t bytes, const pa_sample_spec& sampleSpec) {
    // Counting restarts from now after a pause or after Flushed set `until` to 0. For example,
    // with until 0 and now 5,000,000, 3200 bytes at 16000 Hz mono gives until 5,100,000 and
    // returns 5,130,000.
    until = std::max(until, pa_rtclock_now()) + pa_bytes_to_usec(bytes, &sampleSpec);
    return until + kSinkUs;
}

}  // namespace plat::pulse
