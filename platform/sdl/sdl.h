// The SDL2 backends behind the platform seam: a real window and a real sound device. The rest of
// the layer knows only these two factories; SDL itself stays in the backend files.
#pragma once
#include <memory>
#include <string>

#include "platform/sound/waveout_device.h"
#include "platform/window/backend.h"

namespace plat::sdl {

// The window backend, or nullptr when no display can be opened; `why` then says what failed.
std::unique_ptr<internal::Backend> MakeBackend(std::string& why);

// The sound device over SDL2 audio. Its open fails (without hanging) when there is no audio
// driver or device; the caller decides what to fall back to.
const WaveDeviceOps& WaveDevice();

// The sound device straight over a PulseAudio (or PipeWire) server, which WaveDevice prefers
// where one answers: nullptr when none does. Connects at the first call.
const WaveDeviceOps* PulseWaveDevice();

// Closes the sound device now if it is only kept open between sounds (a driver that allows one
// device at a time needs it for the small sounds). True when one was closed.
bool ReleaseIdleWaveDevice();

}  // namespace plat::sdl
