// The one connection to a PulseAudio server (PipeWire's pipewire-pulse included) that the wave
// device and the voices' stream share, and what both streams do alike: hold enough at the
// server that a busy machine cannot starve it, start a sound at once, drop what is held on a
// reset. Everything here runs under the lock of libpulse's loop thread (LoopLock), which calls
// the streams' callbacks.
#pragma once
#include <pulse/pulseaudio.h>

namespace plat::pulse {

// What a stream keeps queued at the server ahead of what is heard: a stall of the feeding
// thread (a busy machine, a disk flush) shorter than this is not heard. Stopping does not wait
// for it to play: a reset flushes the server's queue.
constexpr pa_usec_t kHeldUs = 150 * PA_USEC_PER_MSEC;
// The smallest piece the server asks for, and what it renders ahead into the sink, which a
// flush cannot take back.
constexpr pa_usec_t kRequestUs = 10 * PA_USEC_PER_MSEC;
// Silence written after the end of a sound: PipeWire plays a stream only in whole pieces of its
// graph's period (about kRequestUs here) and keeps a shorter rest until more comes, so a click
// or the last milliseconds of a word would wait, unheard, for the next sound.
constexpr pa_usec_t kTailUs = 2 * kRequestUs;
// What the sink adds after the stream's queue before a sample is heard.
constexpr pa_usec_t kSinkUs = 30 * PA_USEC_PER_MSEC;

struct Connection {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
};

// Whether the sound goes straight to the server: unless SDL is told to use another driver (the
// tests' disk and dummy drivers, a user's ALSA or PipeWire choice) or KELMAR_SOUND=sdl asks for
// SDL's own way to the server.
bool Wanted();

// The server's connection, made at the first call; null when no server answers (nothing is
// spawned and nothing waited for).
Connection* Server();

class LoopLock {
public:
    explicit LoopLock(Connection& c) : loop_(c.loop) { pa_threaded_mainloop_lock(loop_); }
    ~LoopLock() { pa_threaded_mainloop_unlock(loop_); }
    LoopLock(const LoopLock&) = delete;
    LoopLock& operator=(const LoopLock&) = delete;

private:
    pa_threaded_mainloop* loop_;
};

// A playback stream with the buffer above, ready to be written; null (and a line on standard
// error) when the server refuses it. `changed` is called on every state change, `wanted` when
// the server asks for sound; both with the lock held, on the loop thread.
pa_stream* OpenPlayback(Connection& c, const pa_sample_spec& sampleSpec,
                        pa_stream_notify_cb_t changed, pa_stream_request_cb_t wanted);
void ClosePlayback(pa_stream*& stream);
// Drops everything the server holds of the stream.
void Flush(pa_stream* stream);
struct Playout;
// Writes kTailUs of silence (16-bit samples) after the end of a sound and starts it playing.
void EndSound(pa_stream* stream, const pa_sample_spec& sampleSpec, Playout& playout);
// Starts playing what was written even if it is less than the server waits for.
void Trigger(pa_stream* stream);
bool Ready(pa_stream* stream);

// When what was written will have been heard, as the server plays it: from the first write
// after a pause or a flush, in real time. Stalls of the server make it a little early.
struct Playout {
    pa_usec_t until = 0;  // the end of what was written, on pa_rtclock_now()'s clock
    // Notes `bytes` written now; gives when their last sample is heard.
    pa_usec_t Written(std::size_t bytes, const pa_sample_spec& sampleSpec);
    void Flushed() { until = 0; }
    bool Playing() const { return until + kSinkUs > pa_rtclock_now(); }
};

}  // namespace plat::pulse
