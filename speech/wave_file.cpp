// Wave files and in-memory wave images: finding the format and the "data" chunk, and playing
// a file block by block while the earlier blocks sound.
#include <cctype>
#include <climits>
#include <cstring>

#include "crt/crt.h"
#include "platform/os/files.h"
#include "platform/os/messages.h"
#include "platform/sound/waveout.h"
#include "speech/wave.h"

namespace {

constexpr std::size_t kFileBufferBytes = 65534;
constexpr std::size_t kFormatBodyLeast = 16;  // up to bits per sample

struct WaveFileState {
    std::uint8_t buffer[kFileBufferBytes];  // the format body, skipped chunks, then each block
};

WaveFileState& Files() {
    static WaveFileState state;
    return state;
}

std::uint32_t Le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
int Le16(const std::uint8_t* p) {
    return p[0] | (p[1] << 8);
}

bool SameIdIgnoringCase(const std::uint8_t* p, const char* id) {
    for (int i = 0; i < 4; ++i)
        if (std::toupper(p[i]) != std::toupper(static_cast<unsigned char>(id[i]))) return false;
    return true;
}

bool SameId(const std::uint8_t* p, const char* id) {
    return std::memcmp(p, id, 4) == 0;
}

// Rates beyond what an int holds cannot be played; 0 makes the device refuse the format.
int RateOf(std::uint32_t raw) {
    return raw > INT_MAX ? 0 : static_cast<int>(raw);
}

void TakeFormat(const std::uint8_t* body, int& rate, int& bits, int& channels) {
    channels = Le16(body + 2);
    rate = RateOf(Le32(body + 4));
    bits = Le16(body + 14);
}

bool ReadExactly(std::FILE* file, std::uint8_t* into, std::size_t count) {
    return std::fread(into, 1, count, file) == count;
}

// Reads and drops count bytes, which must all be there, through the file buffer.
bool SkipExactly(std::FILE* file, std::uint64_t count) {
    std::uint8_t* buffer = Files().buffer;
    while (count > 0) {
        std::size_t step =
            count < kFileBufferBytes ? static_cast<std::size_t>(count) : kFileBufferBytes;
        if (!ReadExactly(file, buffer, step)) return false;
        count -= step;
    }
    return true;
}

int PlayDataChunk(std::FILE* file, const WaveFileHead& head) {
    const WaveSwitches& sw = WaveOutputSwitches();
    std::uint8_t* buffer = Files().buffer;
    int result = 0;
    std::uint32_t remaining = head.dataSize;
    while (remaining > 0) {
        result = -1;
        std::size_t block = NextWaveFileBlock(remaining);
        remaining -= static_cast<std::uint32_t>(block);
        std::size_t got = std::fread(buffer, 1, block, file);
        if (got == 0) break;
        result = PlayWaveData(buffer, got, head.rate, head.bits, head.channels);
        if (result != 0) break;
        if (sw.KeyStopsWave && KeyAvailable()) break;
    }
    return result;
}

}  // namespace

std::size_t NextWaveFileBlock(std::uint32_t remaining) {
    if (remaining <= 65534) return remaining;
    if (remaining < 65790) return 65278;
    return 65534;
}

bool ReadWaveFileHead(std::FILE* file, WaveFileHead& head) {
    std::uint8_t riff[12];
    std::uint8_t chunk[8];
    if (!ReadExactly(file, riff, sizeof riff) || !SameIdIgnoringCase(riff, "RIFF")) return false;
    if (!ReadExactly(file, chunk, sizeof chunk) || !SameIdIgnoringCase(chunk, "fmt ")) return false;
    std::uint32_t formatSize = Le32(chunk + 4);
    // A body too short to hold bits per sample would leave the format to chance.
    if (formatSize < kFormatBodyLeast) return false;
    std::uint8_t* body = Files().buffer;
    if (!ReadExactly(file, body, kFormatBodyLeast)) return false;
    TakeFormat(body, head.rate, head.bits, head.channels);
    if (!SkipExactly(file, formatSize - kFormatBodyLeast)) return false;
    for (;;) {
        if (!ReadExactly(file, chunk, sizeof chunk)) return false;
        std::uint32_t size = Le32(chunk + 4);
        if (SameId(chunk, "data")) {
            head.dataSize = size;
            return true;
        }
        // Chunks follow one another with no pad byte after an odd size.
        if (!SkipExactly(file, size)) return false;
    }
}

bool FindWaveImageData(std::uint8_t* image, std::size_t size, WaveImageData& out) {
    if (!image || size < 20 + kFormatBodyLeast) return false;
    if (!SameIdIgnoringCase(image, "RIFF") || !SameIdIgnoringCase(image + 12, "fmt ")) return false;
    std::uint32_t formatSize = Le32(image + 16);
    if (formatSize < kFormatBodyLeast || formatSize > size - 20) return false;
    TakeFormat(image + 20, out.rate, out.bits, out.channels);
    std::size_t at = 20 + static_cast<std::size_t>(formatSize);
    while (size - at >= 8) {
        std::uint32_t chunkSize = Le32(image + at + 4);
        std::size_t bodyRoom = size - at - 8;
        if (SameId(image + at, "data")) {
            out.samples = image + at + 8;
            out.size = chunkSize < bodyRoom ? chunkSize : bodyRoom;
            return true;
        }
        if (chunkSize > bodyRoom) return false;
        at += 8 + static_cast<std::size_t>(chunkSize);
    }
    return false;
}

int PlayWaveFile(const std::string& name) {
    const WaveSwitches& sw = WaveOutputSwitches();
    // A user typing ahead skips prompts: the key stays queued for the program.
    if (sw.KeyStopsWave && KeyAvailable()) return 0;
    std::FILE* file = plat::OpenFile(name, "rb");
    if (!file) return -1;
    plat::NoteWaveFile(name);
    int result = -1;
    const unsigned giveUps = StuckDeviceGiveUps();
    WaveFileHead head;
    if (ReadWaveFileHead(file, head)) result = PlayDataChunk(file, head);
    std::fclose(file);
    while (WavePlaying()) plat::WaitMessage();
    // The end of the sound never played: the device was given up while it held it.
    if (result == 0 && StuckDeviceGiveUps() != giveUps) result = plat::kWaveError;
    return result;
}

void PlayWaveBuffer(std::uint8_t* image, std::size_t size) {
    WaveImageData data;
    if (!FindWaveImageData(image, size, data)) return;
    PlayWaveData(data.samples, data.size, data.rate, data.bits, data.channels);
}
