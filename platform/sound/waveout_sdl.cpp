// The sound device over SDL2 audio. The audio thread's callback takes the queued blocks in order,
// without gaps, and hands each one back (WaveBlockPlayed, which only posts a message) once its
// last sample has gone out to the hardware. The queue is kept under the device's own lock
// (SDL_LockAudioDevice); nothing else of the program is touched there.
//
// A typed key must be heard at once and cut speech at once, so the SDL device is small and stays
// open: callbacks of 10 ms at most, the server holding about one of them ahead, and the device
// kept open underneath when the wave output closes it between sounds (it opens and closes it for
// every word). Opening a sound stream costs 80 to 100 ms on PulseAudio; reusing it costs nothing.
// The device is really closed only for another format, or after it has been idle for a while,
// by a timer, so that an idle program does not keep the sound server busy.
#include <SDL.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/sdl/sdl.h"
#include "platform/sound/pulse_server.h"
#include "platform/sound/realtime.h"
#include "platform/sound/sound_missing.h"

namespace plat::sdl {
namespace {

// More blocks than the wave output ever lends at once; a block beyond it is handed straight back.
constexpr std::size_t kQueueCapacity = 64;
// A block whose last sample went into the callback's buffer has been heard only after the
// device has taken that buffer and the one before it: it is handed back this many callbacks
// later, so that closing the device right after the last block does not cut its end.
constexpr int kCallbacksUntilHeard = 2;
// The callback period: at most 10 ms of sound, and never fewer frames than this.
constexpr int kCallbacksPerSecond = 100;
constexpr Uint16 kFewestFrames = 32;
// A device that has not been used this long is closed.
constexpr Uint32 kIdleCloseMs = 5000;

struct Finished {
    WaveBlock* block = nullptr;
    int callbacksLeft = 0;
};

// The queue fields are guarded by the device lock once the device is open; the device's life
// (device, format, inUse, releasedAt) by `life`, since the idle timer runs on SDL's timer thread.
struct SdlWaveState {
    std::mutex life;
    SDL_AudioDeviceID device = 0;
    WaveFormat format;
    bool inUse = false;     // between the wave output's open and close
    Uint64 releasedAt = 0;  // when it was last closed by the wave output
    Uint32 periodMs = 0;    // one callback
    bool audioStarted = false;
    std::uint8_t silence = 0;
    std::array<WaveBlock*, kQueueCapacity> queue{};
    std::size_t head = 0, count = 0;
    std::uint32_t offset = 0;  // bytes of the front block already played
    std::array<Finished, kQueueCapacity> finished{};
    std::size_t finishedCount = 0;
};

SdlWaveState& State() {
    static SdlWaveState state;
    return state;
}

WaveBlock* PopFront(SdlWaveState& s) {
    WaveBlock* b = s.queue[s.head];
    s.head = (s.head + 1) % kQueueCapacity;
    --s.count;
    s.offset = 0;
    return b;
}

void NoteFinished(SdlWaveState& s, WaveBlock* block) {
    if (s.finishedCount == kQueueCapacity) {
        WaveBlockPlayed(*block);  // cannot happen: every finished block was queued first
        return;
    }
    s.finished[s.finishedCount++] = Finished{block, kCallbacksUntilHeard};
}

void HandBackHeard(SdlWaveState& s) {
    std::size_t kept = 0;
    for (std::size_t i = 0; i < s.finishedCount; ++i) {
        Finished f = s.finished[i];
        if (--f.callbacksLeft <= 0) {
            WaveBlockPlayed(*f.block);
        } else {
            s.finished[kept++] = f;
        }
    }
    s.finishedCount = kept;
}

// The audio thread, with the device locked.
void Fill(void*, std::uint8_t* stream, int length) {
    AskForRealTime();
    SdlWaveState& s = State();
    HandBackHeard(s);
    auto left = static_cast<std::uint32_t>(length);
    while (left > 0 && s.count > 0) {
        WaveBlock* front = s.queue[s.head];
        const std::uint32_t n = std::min(left, front->length - s.offset);
        if (n > 0) std::memcpy(stream, front->data + s.offset, n);
        stream += n;
        left -= n;
        s.offset += n;
        if (s.offset >= front->length) NoteFinished(s, PopFront(s));
    }
    if (left > 0) std::memset(stream, s.silence, left);
}

// The callback period in frames: the largest power of two that plays 10 ms or less.
Uint16 CallbackFrames(int rate) {
    Uint16 frames = kFewestFrames;
    while (frames < 4096 && frames * 2 <= rate / kCallbacksPerSecond) {
        frames = static_cast<Uint16>(frames * 2);
    }
    return frames;
}

bool SameFormat(const WaveFormat& a, const WaveFormat& b) {
    return a.rate == b.rate && a.bits == b.bits && a.channels == b.channels;
}

bool StartAudio(SdlWaveState& s) {
    if (s.audioStarted) return true;
    // Ctrl+C must still end a program that has no window, only sound.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    QuietSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER) != 0) {
        NoteSoundFailure(std::string("no audio driver: ") + SDL_GetError());
        return false;
    }
    s.audioStarted = true;
    return true;
}

// With `life` held. What the device had already taken is played out first, so that a format
// change does not cut the end of the sound before it.
void CloseDevice(SdlWaveState& s) {
    if (s.device == 0) return;
    SDL_Delay(kCallbacksUntilHeard * s.periodMs);
    SDL_CloseAudioDevice(s.device);
    s.device = 0;
}

void EmptyQueue(SdlWaveState& s) {
    s.head = s.count = 0;
    s.offset = 0;
    s.finishedCount = 0;
}

// With `life` held.
int OpenDevice(SdlWaveState& s, const WaveFormat& format) {
    SDL_AudioSpec want{};
    want.freq = format.rate;
    want.format = format.bits == 8 ? AUDIO_U8 : AUDIO_S16LSB;
    want.channels = static_cast<Uint8>(format.channels);
    want.samples = CallbackFrames(format.rate);
    want.callback = Fill;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts from this format to whatever the hardware plays.
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (s.device == 0) {
        NoteSoundFailure(SDL_GetError());
        return kWaveBadDevice;
    }
    s.format = format;
    s.silence = have.silence;
    s.periodMs = static_cast<Uint32>(1000 * have.samples / std::max(1, have.freq)) + 1;
    EmptyQueue(s);
    SDL_PauseAudioDevice(s.device, 0);
    return kWaveOk;
}

// With `life` held. What the old device had taken is played out first, as in CloseDevice, and
// it goes only once the device of the new format is open: a sound server's sink left with no
// stream at all, even for a moment, goes back to its idle latency (2 s on PulseAudio's null
// sink) and renders that much silence ahead, which the new stream's first sound would wait
// behind. The old device is paused first, so that its callback no longer touches the queue the
// new one fills; paused, it still holds its stream at the server.
int ReopenDevice(SdlWaveState& s, const WaveFormat& format) {
    const SDL_AudioDeviceID previous = s.device;
    if (previous != 0) {
        SDL_Delay(kCallbacksUntilHeard * s.periodMs);
        SDL_PauseAudioDevice(previous, 1);
    }
    s.device = 0;
    const int result = OpenDevice(s, format);
    if (previous != 0) SDL_CloseAudioDevice(previous);
    return result;
}

// SDL's timer thread: closes the device when nothing has used it since it was released.
Uint32 CloseWhenIdle(Uint32, void*) {
    SdlWaveState& s = State();
    std::lock_guard<std::mutex> hold(s.life);
    if (!s.inUse && s.device != 0 && SDL_GetTicks64() - s.releasedAt >= kIdleCloseMs) {
        CloseDevice(s);
    }
    return 0;
}

int Open(const WaveFormat& format) {
    SdlWaveState& s = State();
    std::lock_guard<std::mutex> hold(s.life);
    if (!StartAudio(s)) return kWaveNoDriver;
    s.inUse = true;
    if (s.device != 0 && SameFormat(s.format, format)) return kWaveOk;
    const int result = ReopenDevice(s, format);
    if (result != kWaveOk) s.inUse = false;
    return result;
}

void Play(WaveBlock& block) {
    SdlWaveState& s = State();
    if (s.device == 0) {
        WaveBlockPlayed(block);
        return;
    }
    SDL_LockAudioDevice(s.device);
    const bool full = s.count == kQueueCapacity;
    if (!full) {
        s.queue[(s.head + s.count) % kQueueCapacity] = &block;
        ++s.count;
    }
    SDL_UnlockAudioDevice(s.device);
    if (full) {
        std::fprintf(stderr, "sound: too many blocks queued; one is skipped\n");
        WaveBlockPlayed(block);
    }
}

void Reset() {
    SdlWaveState& s = State();
    if (s.device == 0) return;
    SDL_LockAudioDevice(s.device);
    for (std::size_t i = 0; i < s.finishedCount; ++i) WaveBlockPlayed(*s.finished[i].block);
    s.finishedCount = 0;
    while (s.count > 0) WaveBlockPlayed(*PopFront(s));
    SDL_UnlockAudioDevice(s.device);
}

// The wave output is done with the device: it stays open for the next sound, and a timer closes
// it if none comes.
void Close() {
    SdlWaveState& s = State();
    Reset();  // nothing is queued by now; a block finished but not yet heard goes back here
    std::lock_guard<std::mutex> hold(s.life);
    if (!s.inUse) return;
    s.inUse = false;
    s.releasedAt = SDL_GetTicks64();
    if (s.device != 0) SDL_AddTimer(kIdleCloseMs + 100, CloseWhenIdle, nullptr);
}

constexpr WaveDeviceOps kSdl{"sdl", Open, Play, Reset, Close};

}  // namespace

bool ReleaseIdleWaveDevice() {
    SdlWaveState& s = State();
    std::lock_guard<std::mutex> hold(s.life);
    if (s.inUse || s.device == 0) return false;
    CloseDevice(s);
    return true;
}

// PulseAudio straight where it is wanted (pulse_server.h) and a server answers; SDL otherwise.
const WaveDeviceOps& WaveDevice() {
    if (pulse::Wanted()) {
        if (const WaveDeviceOps* straight = PulseWaveDevice()) return *straight;
    }
    return kSdl;
}

}  // namespace plat::sdl
