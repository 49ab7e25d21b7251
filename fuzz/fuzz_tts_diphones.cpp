// Arbitrary bytes as a diphone inventory, then look-ups in it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tts/prosody.h"
#include "tts_fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Every input must load: a false result from LoadDiphoneList ends the run as a failure.
    if (!tts::LoadDiphoneList(tts_fuzz::WriteFile("fuzz_tts_dfn", data, size))) std::abort();
    const tts::StringList& list = tts::ProsodyModule().diphones;
    // Each entry read back by index must be found again by Contains.
    for (std::size_t i = 0; i < list.Count(); ++i)
        if (!list.Contains(list.Get(i))) std::abort();
    (void)tts::ComputeProsody({";555|ra", "r2", "a", ""}, 1.0, 1.0);
    return 0;
}
