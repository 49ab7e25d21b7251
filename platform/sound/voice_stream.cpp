// The external voices' stream: the trace, and the device unless the backend is headless.
#include "platform/sound/voice_stream.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/os/cp1252.h"
#include "platform/sound/pulse_server.h"
#include "platform/sound/waveout_trace.h"

namespace plat {
namespace {

struct VoiceStreamState {
    std::atomic<int> rate{0};
    const sdl::VoiceStreamOps* device = nullptr;  // null: headless, nothing is heard
    // Headless with KELMAR_REALTIME=1: when what was written ends, as a device would play it.
    bool paced = false;
    std::atomic<std::int64_t> playedUntilNs{0};
    std::atomic<std::uint64_t> written{0};
    std::atomic<std::int64_t> lastWriteNs{0};
};

VoiceStreamState& Stream() {
    static VoiceStreamState state;
    return state;
}

bool Headless() {
    const char* backend = std::getenv("KELMAR_BACKEND");
    return backend && std::strcmp(backend, "headless") == 0;
}

bool RealTime() {
    const char* realtime = std::getenv("KELMAR_REALTIME");
    return realtime && std::strcmp(realtime, "1") == 0;
}

std::int64_t NowNs() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// How far ahead of what is heard a paced writer may get, as a device's buffer would allow.
constexpr std::int64_t kPacedAheadNs = 100'000'000;

// A headless stream in real time plays nothing but takes as long as the samples last: the
// writer is held back so that a reset cuts the sound where a listener would have heard it cut.
void Pace(VoiceStreamState& s, std::size_t count) {
    std::int64_t now = NowNs();
    std::int64_t start = std::max(now, s.playedUntilNs.load());
    std::int64_t end = start + static_cast<std::int64_t>(count) * 1'000'000'000 / s.rate;
    s.playedUntilNs = end;
    if (end - now > kPacedAheadNs)
        std::this_thread::sleep_for(std::chrono::nanoseconds(end - now - kPacedAheadNs));
}

const sdl::VoiceStreamOps& ChosenDevice() {
    if (pulse::Wanted()) {
        if (const sdl::VoiceStreamOps* straight = sdl::PulseVoiceStreamDevice()) return *straight;
    }
    return sdl::VoiceStreamDevice();
}

}  // namespace

bool OpenVoiceStream(int rate) {
    VoiceStreamState& s = Stream();
    if (s.device) s.device->close();
    s.device = nullptr;
    s.rate = rate;
    s.paced = Headless() && RealTime();
    if (Headless()) return true;
    const sdl::VoiceStreamOps& device = ChosenDevice();
    if (!device.open(rate)) return false;
    s.device = &device;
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

void WriteVoiceSamples(const std::int16_t* samples, std::size_t count) {
    VoiceStreamState& s = Stream();
    CaptureVoiceSamples(samples, count, s.rate);
    if (s.device) s.device->write(samples, count);
    s.written += count;
    s.lastWriteNs = NowNs();
    if (s.paced && s.rate > 0) Pace(s, count);
}

void ResetVoiceStream() {
    VoiceStreamState& s = Stream();
    if (s.device) s.device->reset();
    s.playedUntilNs = 0;
}

bool VoiceStreamPlaying() {
    VoiceStreamState& s = Stream();
    if (s.paced) return NowNs() < s.playedUntilNs;
    return s.device && s.device->playing();
}

std::uint64_t VoiceSamplesWritten() {
    return Stream().written;
}

std::int64_t LastVoiceWriteNs() {
    return Stream().lastWriteNs;
}

}  // namespace plat
