// The voices' stream straight over a PulseAudio server (PipeWire's included), where one answers:
// what a voice writes goes into memory here at once, however far ahead of the sound it is, and
// libpulse's loop thread hands it to the server as the server asks, keeping 150 ms queued there
// (pulse_server.h). So the voice never waits for the sound, the sound never waits for the
// voice's synthesis or for the disk, and a reset drops both what is in memory and what the
// server holds. The voice's thread and the program's thread take the loop's lock only to append,
// reset and ask.
#include <cstdio>
#include <vector>

#include "platform/sound/pulse_server.h"
#include "platform/sound/realtime.h"
#include "platform/sound/voice_stream.h"

namespace plat::sdl {
namespace {

// What is kept of the written samples once this many have been handed on: the rest moves down.
constexpr std::size_t kCompactAfter = 1 << 16;

struct PulseVoiceStreamState {
    pulse::Connection* server = nullptr;
    pa_stream* stream = nullptr;
    pa_sample_spec sampleSpec{};
    std::vector<std::int16_t> pending;  // written, not yet handed to the server
    std::size_t sent = 0;               // of `pending`, those already handed on
    bool ended = true;                  // the silence after the last sound is written
    pulse::Playout playout;
};

PulseVoiceStreamState& State() {
    static PulseVoiceStreamState state;
    return state;
}

void Forget(PulseVoiceStreamState& s) {
    s.pending.clear();
    s.sent = 0;
}

// With the lock held.
void Feed(PulseVoiceStreamState& s) {
    if (!pulse::Ready(s.stream) || s.sent == s.pending.size()) return;
    const std::size_t room = pa_stream_writable_size(s.stream);
    if (room == static_cast<std::size_t>(-1)) return;
    const std::size_t n = std::min(room / 2, s.pending.size() - s.sent);
    if (n == 0) return;
    if (pa_stream_write(s.stream, s.pending.data() + s.sent, n * 2, nullptr, 0, PA_SEEK_RELATIVE) !=
        0) {
        return;
    }
    s.playout.Written(n * 2, s.sampleSpec);
    s.sent += n;
    if (s.sent == s.pending.size()) {
        Forget(s);
        pulse::Trigger(s.stream);
    } else if (s.sent >= kCompactAfter) {
        s.pending.erase(s.pending.begin(), s.pending.begin() + static_cast<long>(s.sent));
        s.sent = 0;
    }
}

void Wanted(pa_stream*, std::size_t, void*) {
    AskForRealTime();
    Feed(State());
}

// A stream that failed (the server went away) plays nothing more.
void Changed(pa_stream* stream, void*) {
    PulseVoiceStreamState& s = State();
    if (!PA_STREAM_IS_GOOD(pa_stream_get_state(stream))) {
        Forget(s);
        s.playout.Flushed();
    }
    pa_threaded_mainloop_signal(s.server->loop, 0);
}

void CloseLocked(PulseVoiceStreamState& s) {
    pulse::ClosePlayback(s.stream);
    Forget(s);
    s.playout.Flushed();
}

bool Open(int rate) {
    PulseVoiceStreamState& s = State();
    if (!s.server) return false;
    pulse::LoopLock hold(*s.server);
    if (pulse::Ready(s.stream) && static_cast<int>(s.sampleSpec.rate) == rate) return true;
    CloseLocked(s);
    s.sampleSpec = pa_sample_spec{PA_SAMPLE_S16NE, static_cast<std::uint32_t>(rate), 1};
    s.stream = pulse::OpenPlayback(*s.server, s.sampleSpec, Changed, Wanted);
    if (!s.stream) std::fprintf(stderr, "sound: no sound stream for the voice\n");
    return s.stream != nullptr;
}

void Close() {
    PulseVoiceStreamState& s = State();
    if (!s.server) return;
    pulse::LoopLock hold(*s.server);
    CloseLocked(s);
}

void Write(const std::int16_t* samples, std::size_t count) {
    PulseVoiceStreamState& s = State();
    pulse::LoopLock hold(*s.server);
    if (!pulse::Ready(s.stream)) return;
    s.pending.insert(s.pending.end(), samples, samples + count);
    s.ended = false;
    Feed(s);
}

void Reset() {
    PulseVoiceStreamState& s = State();
    pulse::LoopLock hold(*s.server);
    if (!s.stream) return;
    Forget(s);
    pulse::Flush(s.stream);
    s.playout.Flushed();
    s.ended = true;
}

// Asked once a voice has written all it had: everything written gone to the server, the end of
// the utterance is played, however short.
bool Playing() {
    PulseVoiceStreamState& s = State();
    pulse::LoopLock hold(*s.server);
    if (!pulse::Ready(s.stream)) return false;
    if (s.sent < s.pending.size()) return true;
    if (!s.ended) pulse::EndSound(s.stream, s.sampleSpec, s.playout);
    s.ended = true;
    return s.playout.Playing();
}

}  // namespace

const VoiceStreamOps* PulseVoiceStreamDevice() {
    PulseVoiceStreamState& s = State();
    if (!s.server) s.server = pulse::Server();
    static const VoiceStreamOps ops{Open, Close, Write, Reset, Playing};
    return s.server ? &ops : nullptr;
}

}  // namespace plat::sdl
