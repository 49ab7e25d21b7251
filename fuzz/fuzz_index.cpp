// The unit index reader and its binary search, and the RIFF chunk walk of the letter
// recordings, on arbitrary bytes.
#include <algorithm>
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
    // In an index sorted by name (as the voice tools write it) every record is found by its own
    // name; in an unsorted one the search may miss, but must stay inside the table.
    const bool sorted = std::is_sorted(
        index.begin(), index.end(),
        [](const DiphoneIndexEntry& a, const DiphoneIndexEntry& b) { return a.name() < b.name(); });
    for (const auto& entry : index) {
        const DiphoneIndexEntry* found = FindDiphoneUnit(index, entry.name());
        if (sorted && (found == nullptr || found->name() != entry.name())) __builtin_trap();
    }
    std::FILE* file = std::tmpfile();
    if (!file) return 0;
    std::fwrite(data, 1, size, file);
    std::rewind(file);
    FindWaveData(file);
    std::fclose(file);
    return 0;
}
