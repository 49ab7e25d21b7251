// Wave output (kmwav): samples go to the waveform device in blocks of up to 65534 bytes on four
// device buffers used in turn. The device hands each block back by a message to the console
// window; BlocksInFlight changes only there, so only while messages are pumped.
#include "speech/wave.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <iostream>
#include <istream>
#include <ostream>
#include <string>

#include "crt/crt.h"
#include "platform/os/clock.h"
#include "platform/os/messages.h"
#include "platform/sound/waveout.h"
#include "platform/sound/waveout_trace.h"

namespace {

constexpr std::size_t kBlockBytes = 65534;
constexpr int kWaveBlockCount = 4;
constexpr std::size_t kLeastPlayed = 256;  // a shorter block is padded to this length
constexpr int kOpenTries = 100;            // in-use retries, 100 ms apart
// A device that has not handed a block back this long after the block's playing time is stuck.
constexpr std::uint64_t kStuckDeviceMs = 2000;
constexpr std::uint8_t kSilence8 = 128;

struct WaveFormatState {
    int rate = 0, bits = 0, channels = 0;
};

struct KmWavState {
    std::uint8_t buffers[kWaveBlockCount][kBlockBytes];
    plat::WaveBlock headers[kWaveBlockCount];
    bool inUse[kWaveBlockCount];
    plat::WaveDevice writtenTo[kWaveBlockCount];  // the device each buffer was lent to
    std::uint64_t dueAt[kWaveBlockCount];         // tick by which the device should be done
    std::uint64_t lastDue = 0;                    // with it, of the last block queued
    bool toldStuck = false;                       // a stuck device was reported on stderr
    unsigned giveUps = 0;                         // stuck devices given up
    int lastBuffer = 0;                           // 0 at start, then 1 to 4
    int BlocksInFlight = 0;
    plat::WaveDevice device = 0;
    WaveFormatState format;
    WaveSwitches switches;
};

KmWavState& Wav() {
    static KmWavState state;
    return state;
}

bool KeyStops() {
    return Wav().switches.KeyStopsWave && KeyAvailable();
}

int BufferOfHeader(std::intptr_t header) {
    KmWavState& s = Wav();
    for (int i = 0; i < kWaveBlockCount; ++i)
        if (reinterpret_cast<std::intptr_t>(&s.headers[i]) == header) return i;
    return -1;
}

void ReleaseBuffer(int index) {
    KmWavState& s = Wav();
    if (!s.inUse[index]) return;
    s.inUse[index] = false;
    if (s.BlocksInFlight > 0) --s.BlocksInFlight;
}

const char* DeviceErrorText(int code) {
    switch (code) {
        case 5:
            return "Specified device handle is invalid.";
        case 6:
            return "No device driver is present.";
        case 7:
            return "Unable to allocate or lock memory.";
        case 33:
            return "The data block pointed to by the pwh parameter is still in queue";
        default:
            return "";
    }
}

// The user must know the device is failing: the text (codes without one write nothing), then a
// wait for Enter.
void ReportDeviceError(int code) {
    ConsoleOutput() << DeviceErrorText(code);
    ConsoleOutput().flush();
    std::string line;
    std::getline(ConsoleInput(), line);
}

int OpenWaveDevice() {
    KmWavState& s = Wav();
    if (s.device != 0) return 0;
    plat::WaveFormat f;
    f.tag = 1;
    f.channels = s.format.channels;
    f.rate = s.format.rate;
    f.bits = s.format.bits;
    f.blockAlign = f.channels * (f.bits / 8);
    // A file may claim any channels and rate: a figure too large for the format's field makes
    // the device refuse the format, as any other it cannot play.
    long long perSecond = static_cast<long long>(f.blockAlign) * f.rate;
    f.bytesPerSecond = perSecond > INT_MAX ? 0 : static_cast<int>(perSecond);
    SetWaveDoneHandler(WaveBlockDone);
    // Notifications need a window to reach WaveBlockDone: without one no block would ever come
    // back and every sound would wait for free buffers.
    if (ConsoleWindowHandle() == 0) OpenConsoleWindow();
    int result = 0;
    for (int attempt = 1; attempt <= kOpenTries; ++attempt) {
        result = plat::OpenWaveOut(s.device, f, ConsoleWindowHandle());
        if (result != plat::kWaveInUse) break;
        if (attempt < kOpenTries) DelayMs(100);
    }
    if (result != 0) s.device = 0;
    return result;
}

int OpenWaveFormat(int rate, int bits, int channels) {
    KmWavState& s = Wav();
    if (rate != s.format.rate || bits != s.format.bits || channels != s.format.channels) {
        while (WavePlaying()) plat::WaitMessage();
    }
    s.format = {rate, bits, channels};
    return OpenWaveDevice();
}

int NextBuffer() {
    KmWavState& s = Wav();
    for (int step = 1; step <= kWaveBlockCount; ++step) {
        int number = (s.lastBuffer + step - 1) % kWaveBlockCount + 1;
        if (!s.inUse[number - 1]) return number;
    }
    return 0;
}

// Blocks play one after another: each is due when the one before it is done, plus its own
// playing time.
void NoteBlockDue(int index, std::size_t bytes) {
    KmWavState& s = Wav();
    const long long perSecond =
        static_cast<long long>(s.format.rate) * s.format.channels * (s.format.bits / 8);
    const std::uint64_t playing = perSecond > 0 ? bytes * 1000ull / perSecond : 0;
    s.lastDue = std::max(s.lastDue, plat::TickCount()) + playing;
    s.dueAt[index] = s.lastDue;
}

// When the device is stuck if it still has a block then; 0 when it has none.
std::uint64_t StuckAfter() {
    KmWavState& s = Wav();
    if (s.BlocksInFlight == 0) return 0;
    std::uint64_t oldest = UINT64_MAX;
    for (int i = 0; i < kWaveBlockCount; ++i)
        if (s.inUse[i]) oldest = std::min(oldest, s.dueAt[i]);
    return oldest == UINT64_MAX ? 0 : oldest + kStuckDeviceMs;
}

// The device has kept a block about two seconds past the time it should have been played.
bool DeviceStuck() {
    const std::uint64_t after = StuckAfter();
    return after != 0 && plat::TickCount() > after;
}

// A stuck device would hold the program for ever: it is reset and closed, which takes every
// block back, and the next sound opens it again. The user of a shell is told once.
void GiveUpStuckDevice() {
    KmWavState& s = Wav();
    if (!s.toldStuck) std::cerr << "sound: the sound device stopped playing; it was reset\n";
    s.toldStuck = true;
    ++s.giveUps;
    StopWave();
}

// Waits while every buffer is on the device. False when playing is to stop: a key stopped the
// sound (result 0), or the device is stuck and was given up (an error, so that a file being
// played is not read on into the next stuck wait).
bool WaitForFreeBuffer(int& result) {
    KmWavState& s = Wav();
    result = 0;
    while (s.BlocksInFlight >= kWaveBlockCount) {
        if (KeyStops()) {
            StopWave();
            return false;
        }
        if (DeviceStuck()) {
            GiveUpStuckDevice();
            result = plat::kWaveError;
            return false;
        }
        DelayMs(10);
    }
    return true;
}

bool QueueWaveBlock(const std::uint8_t* samples, std::size_t n) {
    KmWavState& s = Wav();
    int number = s.BlocksInFlight < kWaveBlockCount ? NextBuffer() : 0;
    if (number == 0) return false;
    ++s.BlocksInFlight;
    s.lastBuffer = number;
    int index = number - 1;
    s.inUse[index] = true;
    s.writtenTo[index] = s.device;

    n = std::min(n, kBlockBytes);
    std::size_t played = std::max(n, kLeastPlayed);
    std::uint8_t* buffer = s.buffers[index];
    bool mono8 = s.format.channels == 1 && s.format.bits == 8;
    // Padding is silence for the format: 128 for 8-bit samples, 0 for 16-bit ones.
    if (n < kLeastPlayed) std::memset(buffer + n, s.format.bits == 8 ? kSilence8 : 0, played - n);
    std::memcpy(buffer, samples, n);
    // A sound ends at the mid level, without a click (a full block is not the end of a sound).
    if (mono8 && n != kBlockBytes && n > 0) buffer[n - 1] = kSilence8;

    plat::WaveBlock& header = s.headers[index];
    header.data = buffer;
    header.length = static_cast<std::uint32_t>(played);
    header.user = static_cast<std::uintptr_t>(number);
    header.flags = 0;
    if (plat::PrepareWaveBlock(s.device, header) != 0) {
        ReleaseBuffer(index);
        return false;
    }
    // A block the device refuses would never come back; it must not hold its buffer.
    if (plat::WriteWaveBlock(s.device, header) != 0) {
        plat::UnprepareWaveBlock(s.device, header);
        ReleaseBuffer(index);
        return false;
    }
    NoteBlockDue(index, played);
    return true;
}

int RapidRate(int rate) {
    long long faster = static_cast<long long>(rate) * 3 / 2;  // 1.5 times, toward zero
    return faster > INT_MAX ? 0 : static_cast<int>(faster);
}

}  // namespace

WaveSwitches& WaveOutputSwitches() {
    return Wav().switches;
}

int WaveBlocksInFlight() {
    return Wav().BlocksInFlight;
}

unsigned StuckDeviceGiveUps() {
    return Wav().giveUps;
}

void WaveBlockDone(std::uintptr_t device, std::intptr_t header) {
    if (header == 0) return;
    KmWavState& s = Wav();
    // Only our own headers, and only while lent to the device that hands them back: a late
    // notification of a closed device must not release a buffer that was lent again.
    int index = BufferOfHeader(header);
    if (index < 0 || !s.inUse[index]) return;
    if (static_cast<std::uintptr_t>(s.writtenTo[index]) != device) return;
    int code = plat::UnprepareWaveBlock(s.device, s.headers[index]);
    if (code != 0) ReportDeviceError(code);
    ReleaseBuffer(index);
}

// Every wait for the sound to end sleeps until a message comes: a stuck device sends none, so
// the sleep is also woken when the device would count as stuck.
bool WavePlaying() {
    KmWavState& s = Wav();
    PumpMessages();
    if (DeviceStuck()) GiveUpStuckDevice();
    if (KeyStops() || s.BlocksInFlight == 0) StopWave();
    if (const std::uint64_t after = StuckAfter(); after != 0) plat::WakeAt(after + 1);
    return s.BlocksInFlight != 0;
}

void StopWave() {
    KmWavState& s = Wav();
    if (s.device == 0) return;
    if (s.BlocksInFlight > 0) plat::ResetWaveOut(s.device);
    PumpMessages();
    // A block the device refused to hand back (still queued) was counted out already; the
    // device still holds it and would refuse to close, stay open, and answer "in use" to every
    // later sound. Take it back and close again.
    if (plat::CloseWaveOut(s.device) == plat::kWaveStillPlaying) {
        plat::ResetWaveOut(s.device);
        PumpMessages();
        plat::CloseWaveOut(s.device);
    }
    PumpMessages();
    // The device is closed and holds no buffer any more, whether or not every notification
    // has come back.
    for (int i = 0; i < kWaveBlockCount; ++i) {
        if (s.inUse[i]) s.headers[i].flags = 0;
        ReleaseBuffer(i);
    }
    s.BlocksInFlight = 0;
    s.device = 0;
    s.lastDue = 0;  // what was cut short is no longer due
}

int PlayWaveData(std::uint8_t* samples, std::size_t length, int rate, int bits, int channels) {
    KmWavState& s = Wav();
    if (s.switches.RapidPlayback) rate = RapidRate(rate);
    bool narrowed = s.switches.CutPlayback && channels == 1 && bits == 16;
    int result = narrowed ? OpenWaveFormat(rate, 8, 1) : OpenWaveFormat(rate, bits, channels);
    if (result != 0) return result & 0xFFFF;
    while (length > 0) {
        if (!WaitForFreeBuffer(result)) return result;
        if (KeyStops()) {
            StopWave();
            return 0;
        }
        std::size_t n = std::min(length, kBlockBytes);
        std::size_t m = n;
        if (s.switches.CutPlayback && channels == 1) m = CutSpeech(samples, n, bits, rate);
        if (m > 0) QueueWaveBlock(samples, m);
        samples += n;
        length -= n;
    }
    return 0;
}

void StartKmWavUnit() {
    Wav();
    plat::StartWaveLog();
}
