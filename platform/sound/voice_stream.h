// The external voices' own stream of the audio device: 16-bit signed mono samples at the voice's
// rate, played beside the wave output. Written from a voice's thread; the program's thread only
// asks whether it still plays and resets it.
//
// With the headless backend nothing is heard: each text a voice starts is logged as a line
// "voice TEXT" in the audio log (KELMAR_AUDIO_LOG) and the samples go to the capture
// (KELMAR_AUDIO_CAPTURE), converted to the capture's format.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

namespace plat {

// False when no stream can be opened (the voice then speaks to no one, silently).
bool OpenVoiceStream(int rate);
void CloseVoiceStream();
// The text (Windows-1252) a voice starts to speak, for the audio log.
void NoteVoiceText(const std::string& text);
void WriteVoiceSamples(const std::int16_t* samples, std::size_t count);
// Drops what is queued; nothing of it is heard after the call.
void ResetVoiceStream();
// True while written samples have not all been played.
bool VoiceStreamPlaying();

// For measurements: samples written since the process started, and when the last ones were
// (steady clock, nanoseconds).
std::uint64_t VoiceSamplesWritten();
std::int64_t LastVoiceWriteNs();

namespace sdl {
struct VoiceStreamOps {
    bool (*open)(int rate);
    void (*close)();
    void (*write)(const std::int16_t* samples, std::size_t count);
    void (*reset)();
    bool (*playing)();
};
// The voices' stream over SDL2 audio: SDL's own queue on a device of its own.
const VoiceStreamOps& VoiceStreamDevice();
// The voices' stream straight over a PulseAudio (or PipeWire) server, preferred where one
// answers and SDL is not told otherwise: nullptr when none does.
const VoiceStreamOps* PulseVoiceStreamDevice();
}  // namespace sdl

}  // namespace plat
