// Feeds arbitrary bytes as a wave file: truncated heads, odd and oversized chunks, data chunks
// that claim more than the file holds. Reading the head must agree with playing, playing must
// give one of its documented results, and nothing may stay queued on the device.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/wave_fuzz.h"
#include "speech/wave.h"

namespace {

using wave_fuzz::Check;

std::string& WaveFilePath() {
    static std::string path;
    return path;
}

void RemoveWaveFile() {
    const std::string& path = WaveFilePath();
    ::unlink(path.c_str());
    ::rmdir(path.substr(0, path.rfind('/')).c_str());
}

bool HeadReadable() {
    std::FILE* file = std::fopen(WaveFilePath().c_str(), "rb");
    if (!file) std::abort();
    WaveFileHead head;
    bool readable = ReadWaveFileHead(file, head);
    std::fclose(file);
    return readable;
}

void Play(bool cut, bool rapid, bool readable) {
    WaveSwitches& sw = WaveOutputSwitches();
    sw.CutPlayback = cut;
    sw.RapidPlayback = rapid;
    int result = PlayWaveFile(WaveFilePath());
    // -1 for a file that is not playable or whose data is cut short; 0 when played; else the
    // device refused the format when opening.
    Check(result == -1 || result == 0 || result > 0);
    if (!readable) Check(result == -1);
    Check(WaveBlocksInFlight() == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Memory-backed when the machine has it: rewriting a file on disk each run costs a flush.
    char inMemory[] = "/dev/shm/fuzz_wave_file_XXXXXX";
    char onDisk[] = "/tmp/fuzz_wave_file_XXXXXX";
    const char* folder = ::mkdtemp(inMemory);
    if (folder == nullptr) folder = ::mkdtemp(onDisk);
    if (folder == nullptr) std::abort();
    WaveFilePath() = std::string(folder) + "/fuzz.wav";
    // Memory is not given back by the machine on its own: the folder goes when the run ends.
    std::atexit(RemoveWaveFile);
    wave_fuzz::StartSilently();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A new file rather than a truncated one, which the file system would flush first.
    ::unlink(WaveFilePath().c_str());
    std::FILE* file = std::fopen(WaveFilePath().c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    bool readable = HeadReadable();
    Play(false, false, readable);
    Play(true, true, readable);
    return 0;
}
