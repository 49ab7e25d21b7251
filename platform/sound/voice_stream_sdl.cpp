// The voices' stream on the sound card: a second SDL audio device fed by SDL's own queue, so
// that a voice's thread only appends and the program's thread only clears.
#include <SDL.h>

#include <cstdio>

#include "platform/sound/sound_missing.h"
#include "platform/sound/voice_stream.h"

namespace plat::sdl {
namespace {

// Small device buffers, so that a reset is heard at once.
constexpr int kDeviceSamples = 256;

struct SdlVoiceStreamState {
    SDL_AudioDeviceID device = 0;
    int rate = 0;
};

SdlVoiceStreamState& State() {
    static SdlVoiceStreamState state;
    return state;
}

// Said once for the whole program, however many times a voice tries.
bool NoDevice() {
    NoteSoundFailure(SDL_GetError());
    ReportNoSoundDevice();
    return false;
}

bool Open(int rate) {
    SdlVoiceStreamState& s = State();
    if (s.device && s.rate == rate) return true;
    if (s.device) SDL_CloseAudioDevice(s.device);
    s.device = 0;
    QuietSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return NoDevice();
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 1;
    want.samples = kDeviceSamples;
    s.device = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (s.device == 0) return NoDevice();
    s.rate = rate;
    SDL_PauseAudioDevice(s.device, 0);
    return true;
}

void Close() {
    SdlVoiceStreamState& s = State();
    if (s.device) SDL_CloseAudioDevice(s.device);
    s.device = 0;
}

void Write(const std::int16_t* samples, std::size_t count) {
    SdlVoiceStreamState& s = State();
    if (s.device) SDL_QueueAudio(s.device, samples, static_cast<Uint32>(count * 2));
}

void Reset() {
    SdlVoiceStreamState& s = State();
    if (s.device) SDL_ClearQueuedAudio(s.device);
}

bool Playing() {
    SdlVoiceStreamState& s = State();
    return s.device && SDL_GetQueuedAudioSize(s.device) > 0;
}

}  // namespace

const VoiceStreamOps& VoiceStreamDevice() {
    static const VoiceStreamOps ops{Open, Close, Write, Reset, Playing};
    return ops;
}

}  // namespace plat::sdl
