// SpeakPhonemes on arbitrary phoneme strings, with a small unit database made at start-up and
// the headless sound device.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include "programs/units.h"
#include "tradutor/diphone.h"

namespace {

namespace fs = std::filesystem;

// Appends the low bytes of v, lowest first; for example, Put(s, 300, 2) appends 0x2C then 0x01.
void Put(std::string& out, std::uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out += char((v >> (8 * i)) & 0xFF);
}

// Each index record is 15 bytes: a name-length byte, then the name padded with NULs to 9 bytes,
// then a 2-byte sample count and a 4-byte offset into the data file, so $A sits at 0, $ACIRC at
// 500 and $AW at 1100.
void WriteDatabase(const fs::path& folder) {
    // Sorted by name in byte order, as the binary search needs; $UGE is larger than the buffer.
    const std::map<std::string, std::uint32_t> units = {
        {"$A", 500},      {"$ACIRC", 600}, {"$AW", 600}, {"$AWTIL", 800}, {"$KA", 1000},
        {"$KACIRC", 700}, {"$NN", 300},    {"$S", 400},  {"$T", 300},     {"$UGE", 65535},
    };
    std::string index, data;
    for (const auto& [name, samples] : units) {
        std::string record(1, char(name.size()));
        record += name;
        record.resize(9, '\0');
        Put(record, samples, 2);
        Put(record, static_cast<std::uint32_t>(data.size()), 4);
        index += record;
        // Every sample of every unit is the same byte value 100.
        data.append(samples, char(100));
    }
    std::ofstream(folder / "DIFONES2.IND", std::ios::binary) << index;
    std::ofstream(folder / "DIFONES2.DIF", std::ios::binary) << data;
    std::ofstream(folder / "regras.rgr") << "(A)=a\n";
    std::ofstream(folder / "portug.exc") << "";
}

void WriteLetter(const fs::path& folder) {
    // RIFF size 36 + 300 counts all bytes after its own 8: "WAVE" (4), the fmt header (8) and body
    // (16), the data header (8), and 300 samples.
    std::string wave = "RIFF";
    Put(wave, 36 + 300, 4);
    wave += "WAVEfmt ";
    Put(wave, 16, 4);
    Put(wave, 1, 2);
    Put(wave, 1, 2);
    // 8-bit mono PCM at 11025 Hz, so the byte rate equals the sample rate and each block is one
    // byte.
    Put(wave, 11025, 4);
    Put(wave, 11025, 4);
    Put(wave, 1, 2);
    Put(wave, 8, 2);
    wave += "data";
    Put(wave, 300, 4);
    wave.append(300, char(60));
    std::ofstream(folder / "_97.wav", std::ios::binary) << wave;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const fs::path root =
        fs::temp_directory_path() / ("fuzz_phonemes_" + std::to_string(::getpid()));
    fs::create_directories(root / "letras");
    fs::create_directories(root / "difones");
    std::ofstream(root / "KELMAR.INI")
        << "[TRADUTOR]\ndirLetras=" << (root / "letras").string() << "\nDIRDIFONES="
        << (root / "difones").string()
        // No Braille: see fuzz/wave_fuzz.h.
        << "\n[BRAILLE]\nLINHA=N\n";
    WriteDatabase(root / "difones");
    WriteLetter(root / "letras");
    ::setenv("KELMAR_WINDIR", root.c_str(), 1);
    ::setenv("KELMAR_BACKEND", "headless", 1);
    ::unsetenv("KELMAR_AUDIO_LOG");
    ::unsetenv("KELMAR_AUDIO_CAPTURE");
    ::unsetenv("KELMAR_KEYS");
    StartUnits();
    // The start-up calls come after every file is written and every variable is set; a failed
    // start aborts, since no run could test anything.
    if (StartDiphoneSynth() != 0) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string phonemes(reinterpret_cast<const char*>(data), size);
    // Timing varies with the input length: size 6 gives (0, 700, 100) and size 5 gives (400, 0,
    // 100).
    SetDiphoneTiming(size % 2 ? 400 : 0, size % 3 ? 0 : 700, 100);
    SpeakPhonemes(phonemes, size % 5 == 0 ? 1 : 0);
    return 0;
}
