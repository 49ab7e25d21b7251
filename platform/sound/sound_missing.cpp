// Silence of the sound library and the one line that says there is no sound.
#include "platform/sound/sound_missing.h"

#include <dlfcn.h>

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/os/visible_text.h"

namespace plat {
namespace {

// The program's thread opens the wave device; a voice's stream may be opened from its thread.
struct SoundMissingState {
    std::mutex lock;
    std::string why;
    NoSoundNotice notice = nullptr;
    std::atomic<bool> missing{false};
    std::atomic<bool> quieted{false};
};

SoundMissingState& State() {
    static SoundMissingState* state = new SoundMissingState;
    return *state;
}

// ALSA's handler of errors: one call for each line it would write.
using AlsaErrorHandler = void (*)(const char* file, int line, const char* function, int err,
                                  const char* format, ...);
void IgnoreAlsaError(const char*, int, const char*, int, const char*, ...) {}

void DefaultNotice(const std::string& why) {
    std::fprintf(stderr, "sound: no sound device (%s); the program goes on silently\n",
                 VisibleText(why).c_str());
}

}  // namespace

// SDL loads ALSA itself when no sound server answers; the same library loaded here is the one
// it gets, so the handler set here is the one its errors meet. The library stays loaded.
void QuietSoundLibrary() {
    if (State().quieted.exchange(true)) return;
    void* alsa = ::dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL);
    if (!alsa) return;  // no ALSA on this machine: nothing to silence
    using SetHandler = int (*)(AlsaErrorHandler);
    auto set = reinterpret_cast<SetHandler>(::dlsym(alsa, "snd_lib_error_set_handler"));
    if (set) set(IgnoreAlsaError);
}

void NoteSoundFailure(const std::string& why) {
    std::lock_guard<std::mutex> hold(State().lock);
    State().why = why;
}

void ReportNoSoundDevice() {
    SoundMissingState& s = State();
    if (s.missing.exchange(true)) return;
    std::string why;
    NoSoundNotice notice;
    {
        std::lock_guard<std::mutex> hold(s.lock);
        why = s.why.empty() ? std::string("none answers") : s.why;
        notice = s.notice ? s.notice : DefaultNotice;
    }
    notice(why);
}

bool SoundDeviceMissing() {
    return State().missing;
}

void SetNoSoundNotice(NoSoundNotice notice) {
    std::lock_guard<std::mutex> hold(State().lock);
    State().notice = notice;
}

}  // namespace plat
