// Feeds arbitrary bytes as an in-memory wave image: the samples found must lie inside the image,
// and playing it (plain, then cut and rapid) must stay inside it too. The image is copied into a
// buffer of exactly its size, so that any read past the end is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "fuzz/wave_fuzz.h"
#include "speech/wave.h"

namespace {

using wave_fuzz::Check;

void Play(const std::uint8_t* data, std::size_t size, bool cut, bool rapid) {
    std::unique_ptr<std::uint8_t[]> image(new std::uint8_t[size]);
    if (size > 0) std::memcpy(image.get(), data, size);
    WaveSwitches& sw = WaveOutputSwitches();
    sw.CutPlayback = cut;
    sw.RapidPlayback = rapid;
    PlayWaveBuffer(image.get(), size);
    while (WavePlaying()) {
    }
    Check(WaveBlocksInFlight() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wave_fuzz::StartSilently();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::unique_ptr<std::uint8_t[]> image(new std::uint8_t[size]);
    if (size > 0) std::memcpy(image.get(), data, size);
    WaveImageData found;
    if (FindWaveImageData(image.get(), size, found)) {
        Check(found.samples >= image.get() + 44);  // after a 16-byte format and a chunk head
        Check(found.samples <= image.get() + size);
        Check(found.size <= static_cast<std::size_t>(image.get() + size - found.samples));
    }
    Play(data, size, false, false);
    Play(data, size, true, true);
    return 0;
}
