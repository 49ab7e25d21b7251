// Arbitrary bytes as an abbreviation file, then a text that uses it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tts/normalise.h"
#include "tts_fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!tts::LoadAbbreviations(tts_fuzz::WriteFile("fuzz_tts_abr", data, size))) std::abort();
    if (tts::PreprocModule().abbreviations.size() > tts::kAbbreviationCapacity) std::abort();
    (void)tts::NormaliseText("Sr. Silva e Dra. Ana, av. Brasil 12. BH. X. ");
    return 0;
}
