// The external voices' stream: the trace, and the device unless the backend is headless.
#include "platform/voice_stream.h"

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>

#include "platform/cp1252.h"
#include "platform/waveout_trace.h"

namespace plat {
namespace {

// Holds the stream's one shared state; `written` and `lastWriteNs` are atomics and are read
// through VoiceSamplesWritten and LastVoiceWriteNs.
struct VoiceStreamState {
    std::atomic<int> rate{0};
    const sdl::VoiceStreamOps* device = nullptr;  // null: headless, nothing is heard
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::int64_t> lastWriteNs{0};
};

VoiceStreamState& Stream() {
    static VoiceStreamState state;
    return state;
}

// True only when KELMAR_BACKEND is set and equals "headless" exactly; unset or any other value
// opens the device.
bool Headless() {
    const char* backend = std::getenv("KELMAR_BACKEND");
    return backend && std::strcmp(backend, "headless") == 0;
}

}  // namespace

// Any open device is closed first, and the rate is stored before the device is tried, so a failed
// open leaves the new rate set and no device.
bool OpenVoiceStream(int rate) {
    VoiceStreamState& s = Stream();
    if (s.device) s.device->close();
    s.device = nullptr;
    s.rate = rate;
    if (Headless()) return true;
    if (!sdl::VoiceStreamDevice().open(rate)) return false;
    s.device = &sdl::VoiceStreamDevice();
    return true;
}

void CloseVoiceStream() {
    VoiceStreamState& s = Stream();
    if (s.device) s.device->close();
    s.device = nullptr;
}

void NoteVoiceText(const std::string& text) {
    TraceWaveLine("voice " + Cp1252ToUtf8(text));
}

// Samples are captured at the stored rate and counted, with a steady-clock time in nanoseconds,
// whether or not a device exists, so the count also grows when headless.
void WriteVoiceSamples(const std::int16_t* samples, std::size_t count) {
    VoiceStreamState& s = Stream();
    CaptureVoiceSamples(samples, count, s.rate);
    if (s.device) s.device->write(samples, count);
    s.written += count;
    s.lastWriteNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count();
}

void ResetVoiceStream() {
    VoiceStreamState& s = Stream();
    if (s.device) s.device->reset();
}

// False whenever there is no device, headless or closed.
bool VoiceStreamPlaying() {
    VoiceStreamState& s = Stream();
    return s.device && s.device->playing();
}

std::uint64_t VoiceSamplesWritten() {
    return Stream().written;
}

std::int64_t LastVoiceWriteNs() {
    return Stream().lastWriteNs;
}

}  // namespace plat
