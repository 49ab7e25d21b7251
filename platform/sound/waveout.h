// The waveform output device: PCM blocks played in order without gaps, each handed back with a
// done notification (message kMsgWaveBlockDone, lparam: the block) posted to a window.
//
// One device may be open at a time. Results are 0 or one of the error codes below; the numbers
// are the ones the wave output reports to the user, so they are fixed.
//
// Every device writes the same trace when asked to (any device, not only the headless one):
//   KELMAR_AUDIO_LOG=FILE      appends one line per event: "open RATE BITS CHANNELS",
//                              "block BYTES", "reset", "close", and "file PATH" (NoteWaveFile);
//   KELMAR_AUDIO_CAPTURE=FILE  every played sample into a WAV file whose header has the format of
//                              the first open and whose sizes are rewritten as it grows.
#pragma once
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/os/messages.h"

namespace plat {

enum WaveResult : int {
    kWaveOk = 0,
    kWaveError = 1,
    kWaveBadDevice = 2,
    kWaveInUse = 4,
    kWaveInvalidHandle = 5,
    kWaveNoDriver = 6,
    kWaveNoMemory = 7,
    kWaveInvalidParam = 11,
    kWaveBadFormat = 32,
    kWaveStillPlaying = 33,
    kWaveUnprepared = 34,
};

struct WaveFormat {
    int tag = 1;  // 1: PCM, the only one accepted
    int channels = 1;
    int rate = 11025;  // samples per second
    int bytesPerSecond = 11025;
    int blockAlign = 1;  // bytes of one sample of all channels
    int bits = 8;
};

using WaveDevice = int;  // 0: none

// Block state bits. Done is set by the device (from any thread) when it hands the block back.
enum : std::uint32_t {
    kWaveBlockPrepared = 1,
    kWaveBlockQueued = 2,
    kWaveBlockDone = 4,
};

// A block of samples lent to the device from WriteWaveBlock until its done notification.
struct WaveBlock {
    std::uint8_t* data = nullptr;
    std::uint32_t length = 0;  // bytes
    std::uintptr_t user = 0;   // the owner's value, untouched by the device
    std::atomic<std::uint32_t> flags{0};
};

// Opens the default device for a PCM format; notifications go to `notify`.
int OpenWaveOut(WaveDevice& device, const WaveFormat& format, WindowHandle notify);
int PrepareWaveBlock(WaveDevice device, WaveBlock& block);
// kWaveStillPlaying while the block is queued and not yet handed back.
int UnprepareWaveBlock(WaveDevice device, WaveBlock& block);
int WriteWaveBlock(WaveDevice device, WaveBlock& block);
// Stops at once and hands back every queued block, each with its notification, before returning.
int ResetWaveOut(WaveDevice device);
// kWaveStillPlaying while blocks are queued.
int CloseWaveOut(WaveDevice device);

// True while some block written to the device has not been handed back yet: its notification
// is still to come. Safe from any thread.
bool WaveBlocksOutstanding();
// True when the blocks go to the headless device (no sound card): on the virtual clock it plays
// each block at once, so only a stuck device (KELMAR_AUDIO_STUCK) keeps one.
bool HeadlessWaveDeviceInUse();

// Trace only: a wave file is about to be played (the "file PATH" line of the audio log).
void NoteWaveFile(const std::string& path);

}  // namespace plat
