// The waveform front: device handles, block states, format checks and the trace; the sound
// itself comes from the device chosen at the first open (platform/sound/waveout_device.h).
#include "platform/sound/waveout.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/sdl/sdl.h"
#include "platform/sound/sound_missing.h"
#include "platform/sound/waveout_device.h"
#include "platform/sound/waveout_stuck.h"
#include "platform/sound/waveout_trace.h"

namespace plat {
namespace {

constexpr int kHighestRate = 768000;

struct WaveOutState {
    const WaveDeviceOps* ops = nullptr;
    WaveDevice open = 0;  // handle of the open device, 0 when closed
    WaveDevice lastHandle = 0;
    // Read by WaveBlockPlayed, which a device may call from its own thread.
    std::atomic<WindowHandle> notify{0};
    std::atomic<WaveDevice> notifyDevice{0};
    std::atomic<int> outstanding{0};  // blocks written and not yet handed back
    std::string busyRequest;          // the KELMAR_AUDIO_BUSY value last seen
    int refusedOpens = 0;             // opens answered "in use" since it was set
};

WaveOutState& State() {
    static WaveOutState state;
    return state;
}

// The log device under KELMAR_BACKEND=headless (the tests); otherwise the sound card, also
// for programs that run without a window.
const WaveDeviceOps& ChooseDevice() {
    const char* backend = std::getenv("KELMAR_BACKEND");
    if (backend && std::strcmp(backend, "headless") == 0) return HeadlessWaveDevice();
    return sdl::WaveDevice();
}

// A sound card that cannot be opened leaves the program silent but working (said once, in one
// line): from then on the log device takes the blocks.
int OpenDevice(WaveOutState& s, const WaveFormat& format) {
    int result = s.ops->open(format);
    if (result == kWaveOk || s.ops == &HeadlessWaveDevice()) return result;
    ReportNoSoundDevice();
    s.ops = &HeadlessWaveDevice();
    return s.ops->open(format);
}

bool FormatAccepted(const WaveFormat& f) {
    if (f.tag != 1) return false;
    if (f.channels != 1 && f.channels != 2) return false;
    if (f.bits != 8 && f.bits != 16) return false;
    if (f.rate < 1 || f.rate > kHighestRate) return false;
    if (f.blockAlign != f.channels * (f.bits / 8)) return false;
    return f.bytesPerSecond == f.blockAlign * f.rate;
}

// KELMAR_AUDIO_BUSY=N: the next N opens find the device in use, as when another program holds
// the sound card. Counted anew whenever the value changes.
bool SimulatedBusy(WaveOutState& s) {
    const char* busy = std::getenv("KELMAR_AUDIO_BUSY");
    std::string request = busy ? busy : "";
    if (request != s.busyRequest) {
        s.busyRequest = request;
        s.refusedOpens = 0;
    }
    if (request.empty()) return false;
    int limit = std::atoi(busy);
    if (s.refusedOpens >= limit) return false;
    ++s.refusedOpens;
    return true;
}

bool IsOpenHandle(WaveDevice device) {
    return device != 0 && device == State().open;
}

}  // namespace

int OpenWaveOut(WaveDevice& device, const WaveFormat& format, WindowHandle notify) {
    WaveOutState& s = State();
    device = 0;
    if (s.open != 0 || SimulatedBusy(s)) return kWaveInUse;
    if (!FormatAccepted(format)) return kWaveBadFormat;
    if (!s.ops) s.ops = &ChooseDevice();
    int result = OpenDevice(s, format);
    if (result != kWaveOk) return result;
    ReleaseStuckBlocks();  // nothing is kept while closed: the count starts again
    s.open = ++s.lastHandle;
    s.notify = notify;
    s.notifyDevice = s.open;
    s.outstanding = 0;
    device = s.open;
    TraceWaveLine("open " + std::to_string(format.rate) + " " + std::to_string(format.bits) + " " +
                  std::to_string(format.channels));
    CaptureWaveOpen(format);
    return kWaveOk;
}

int PrepareWaveBlock(WaveDevice device, WaveBlock& block) {
    if (!IsOpenHandle(device)) return kWaveInvalidHandle;
    if (!block.data && block.length > 0) return kWaveInvalidParam;
    block.flags = kWaveBlockPrepared;
    return kWaveOk;
}

int UnprepareWaveBlock(WaveDevice device, WaveBlock& block) {
    if (!IsOpenHandle(device)) return kWaveInvalidHandle;
    std::uint32_t flags = block.flags;
    if ((flags & kWaveBlockQueued) && !(flags & kWaveBlockDone)) return kWaveStillPlaying;
    block.flags = 0;
    return kWaveOk;
}

int WriteWaveBlock(WaveDevice device, WaveBlock& block) {
    WaveOutState& s = State();
    if (!IsOpenHandle(device)) return kWaveInvalidHandle;
    std::uint32_t flags = block.flags;
    if (!(flags & kWaveBlockPrepared)) return kWaveUnprepared;
    if ((flags & kWaveBlockQueued) && !(flags & kWaveBlockDone)) return kWaveStillPlaying;
    block.flags = kWaveBlockPrepared | kWaveBlockQueued;
    ++s.outstanding;
    TraceWaveLine("block " + std::to_string(block.length));
    CaptureWaveSamples(block.data, block.length);
    if (!KeepBlockWhenStuck(block)) s.ops->play(block);
    return kWaveOk;
}

int ResetWaveOut(WaveDevice device) {
    WaveOutState& s = State();
    if (!IsOpenHandle(device)) return kWaveInvalidHandle;
    TraceWaveLine("reset");
    ReleaseStuckBlocks();
    s.ops->reset();
    return kWaveOk;
}

int CloseWaveOut(WaveDevice device) {
    WaveOutState& s = State();
    if (!IsOpenHandle(device)) return kWaveInvalidHandle;
    if (s.outstanding > 0) return kWaveStillPlaying;
    s.ops->close();
    s.open = 0;
    TraceWaveLine("close");
    return kWaveOk;
}

void NoteWaveFile(const std::string& path) {
    TraceWaveLine("file " + path);
}

bool WaveBlocksOutstanding() {
    return State().outstanding.load() > 0;
}

bool HeadlessWaveDeviceInUse() {
    return State().ops == &HeadlessWaveDevice();
}

void WaveBlockPlayed(WaveBlock& block) {
    WaveOutState& s = State();
    block.flags |= kWaveBlockDone;
    --s.outstanding;
    PostMessage(s.notify, kMsgWaveBlockDone, static_cast<WParam>(s.notifyDevice.load()),
                reinterpret_cast<LParam>(&block));
}

}  // namespace plat
