// The unit index reader and its binary search, and the RIFF chunk walk of the letter
// recordings, on arbitrary bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tradutor/diphone_stages.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const auto index = ParseDiphoneIndex(data, size);
    for (const char* name : {"", "$", "$A", "$KA", "$KACIRC", "$AWTIL", "$NN", "$ZZZZZZZZZ"}) {
        FindDiphoneUnit(index, name);
    }
    for (const auto& entry : index) {
        if (FindDiphoneUnit(index, std::string(entry.name())) == nullptr && index.size() < 2) {
            __builtin_trap();  // a lone record is always found by its own name
        }
    }
    std::FILE* file = std::tmpfile();
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::rewind(file);
    FindWaveData(file);
    std::fclose(file);
    return 0;
}
