// The sound device over SDL2 audio. The audio thread's callback takes the queued blocks in order,
// without gaps, and hands each one back (WaveBlockPlayed, which only posts a message) once its
// last sample has gone out to the hardware. The queue is the only shared state, kept under the
// device's own lock (SDL_LockAudioDevice); nothing else of the program is touched there.
#include <SDL.h>

#include <array>
#include <cstdio>
#include <cstring>

#include "platform/sdl.h"

namespace plat::sdl {
namespace {

// More blocks than the wave output ever lends at once; a block beyond it is handed straight back.
constexpr std::size_t kQueueCapacity = 64;
// A block whose last sample went into the callback's buffer has been heard only after the
// device has taken that buffer and the one before it: it is handed back this many callbacks
// later, so that closing the device right after the last block does not cut its end.
constexpr int kCallbacksUntilHeard = 2;

struct Finished {
    WaveBlock* block = nullptr;
    int callbacksLeft = 0;
};

// Guarded by the device lock once the device is open.
struct SdlWaveState {
    SDL_AudioDeviceID device = 0;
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

// A callback of about 20 ms, a power of two from 256 to 4096 frames.
Uint16 CallbackFrames(int rate) {
    Uint16 frames = 256;
    while (frames < 4096 && frames < rate / 50) frames = static_cast<Uint16>(frames * 2);
    return frames;
}

int Open(const WaveFormat& format) {
    SdlWaveState& s = State();
    if (!s.audioStarted) {
        // Ctrl+C must still end a program that has no window, only sound.
        SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            std::fprintf(stderr, "sound: no audio driver (%s)\n", SDL_GetError());
            return kWaveNoDriver;
        }
        s.audioStarted = true;
    }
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
        std::fprintf(stderr, "sound: the audio device cannot be opened (%s)\n", SDL_GetError());
        return kWaveBadDevice;
    }
    s.silence = have.silence;
    s.head = s.count = 0;
    s.offset = 0;
    s.finishedCount = 0;
    SDL_PauseAudioDevice(s.device, 0);
    return kWaveOk;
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

void Close() {
    SdlWaveState& s = State();
    if (s.device == 0) return;
    Reset();  // nothing is queued by now; a block finished but not yet heard goes back here
    SDL_CloseAudioDevice(s.device);
    s.device = 0;
}

constexpr WaveDeviceOps kSdl{"sdl", Open, Play, Reset, Close};

}  // namespace

const WaveDeviceOps& WaveDevice() {
    return kSdl;
}

}  // namespace plat::sdl
