// The window's small sounds over SDL2 audio: the default beep and a looped wave image from memory.
// They have a device of their own at the chord keyboard's format, so that they never wait for
// speech nor disturb it; images of another format are converted to it once, when started.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sound/sound_missing.h"

namespace plat::sdl {
namespace {

constexpr int kRate = 11025;
constexpr std::uint8_t kSilence = 128;
// About 150 ms of a soft 880 Hz tone.
constexpr int kBeepSamples = kRate * 150 / 1000;
constexpr int kBeepHertz = 880;
constexpr int kBeepAmplitude = 40;
// A looped image longer than this (a minute) is refused rather than held in memory.
constexpr std::size_t kLongestLoop = static_cast<std::size_t>(kRate) * 60;

std::vector<std::uint8_t> BeepSamples() {
    std::vector<std::uint8_t> s(kBeepSamples);
    const int period = kRate / kBeepHertz;
    for (int i = 0; i < kBeepSamples; ++i) {
        // A short fade at both ends, so the beep starts and ends without a click.
        const int edge = std::min(i, kBeepSamples - 1 - i);
        const int amplitude = std::min(kBeepAmplitude, edge / 4);
        const int level = (i % period) < period / 2 ? amplitude : -amplitude;
        s[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(kSilence + level);
    }
    return s;
}

// The samples of a RIFF/WAVE image at 11025 Hz, 8-bit mono, through SDL's own reader and
// converter; empty when the image cannot be read.
std::vector<std::uint8_t> ConvertImage(const std::uint8_t* image, std::size_t size) {
    std::vector<std::uint8_t> out;
    if (size > static_cast<std::size_t>(INT32_MAX)) return out;
    SDL_RWops* rw = SDL_RWFromConstMem(image, static_cast<int>(size));
    if (!rw) return out;
    SDL_AudioSpec have{};
    Uint8* samples = nullptr;
    Uint32 length = 0;
    if (!SDL_LoadWAV_RW(rw, 1, &have, &samples, &length)) return out;
    SDL_AudioCVT cvt{};
    const int built =
        SDL_BuildAudioCVT(&cvt, have.format, have.channels, have.freq, AUDIO_U8, 1, kRate);
    if (built >= 0 && length > 0) {
        std::vector<std::uint8_t> work(static_cast<std::size_t>(length) *
                                       std::max(1, cvt.len_mult));
        std::memcpy(work.data(), samples, length);
        cvt.buf = work.data();
        cvt.len = static_cast<int>(length);
        if (built == 0 || SDL_ConvertAudio(&cvt) == 0) {
            const int converted = built == 0 ? cvt.len : cvt.len_cvt;
            work.resize(static_cast<std::size_t>(converted));
            out.swap(work);
        }
    }
    SDL_FreeWAV(samples);
    return out;
}

}  // namespace

SoundEffects::~SoundEffects() {
    Close();
}

void SoundEffects::Close() {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    device_ = 0;
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool SoundEffects::Refused() {
    NoteSoundFailure(SDL_GetError());
    ReportNoSoundDevice();
    return false;
}

// Failing to open is said once, for the whole program (the wave output says the same); a later
// sound tries again (the card may be free by then).
bool SoundEffects::Open() {
    if (device_ != 0) return true;
    QuietSoundLibrary();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return Refused();
    SDL_AudioSpec want{};
    want.freq = kRate;
    want.format = AUDIO_U8;
    want.channels = 1;
    want.samples = 256;
    want.callback = Fill;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0 && ReleaseIdleWaveDevice()) {
        device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    }
    if (device_ == 0) {
        Refused();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    SDL_PauseAudioDevice(device_, 0);
    return true;
}

// Some audio drivers give one device at a time: this one is let go as soon as it is silent, so
// that it never keeps the wave output from opening.
void SoundEffects::CloseIfSilent() {
    if (device_ == 0) return;
    SDL_LockAudioDevice(device_);
    const bool silent = loop_.empty() && onceAt_ >= once_.size();
    SDL_UnlockAudioDevice(device_);
    if (silent) Close();
}

// The audio thread: the looped image over and over, the beep once, mixed.
void SoundEffects::Fill(void* self, std::uint8_t* stream, int length) {
    auto* fx = static_cast<SoundEffects*>(self);
    for (int i = 0; i < length; ++i) {
        int level = 0;
        if (!fx->loop_.empty()) {
            if (fx->loopAt_ >= fx->loop_.size()) fx->loopAt_ = 0;
            level += fx->loop_[fx->loopAt_++] - kSilence;
        }
        if (fx->onceAt_ < fx->once_.size()) level += fx->once_[fx->onceAt_++] - kSilence;
        level = std::max(-128, std::min(127, level));
        stream[i] = static_cast<std::uint8_t>(kSilence + level);
    }
}

bool SoundEffects::Beep() {
    if (!Open()) return false;
    std::vector<std::uint8_t> beep = BeepSamples();
    SDL_LockAudioDevice(device_);
    once_.swap(beep);
    onceAt_ = 0;
    SDL_UnlockAudioDevice(device_);
    return true;
}

bool SoundEffects::PlayLooped(const std::uint8_t* image, std::size_t size) {
    std::vector<std::uint8_t> samples = ConvertImage(image, size);
    if (samples.empty() || samples.size() > kLongestLoop) {
        std::fprintf(stderr, "sounds: a looped sound that is no playable wave image is left out\n");
        return false;
    }
    if (!Open()) return false;
    SDL_LockAudioDevice(device_);
    loop_.swap(samples);
    loopAt_ = 0;
    SDL_UnlockAudioDevice(device_);
    return true;
}

void SoundEffects::Stop() {
    if (device_ == 0) return;
    std::vector<std::uint8_t> old;
    SDL_LockAudioDevice(device_);
    old.swap(loop_);
    loopAt_ = 0;
    SDL_UnlockAudioDevice(device_);
    CloseIfSilent();
}

}  // namespace plat::sdl
