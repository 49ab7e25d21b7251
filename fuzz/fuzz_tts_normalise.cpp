// Arbitrary bytes as an utterance for the normalisation, with an abbreviation table loaded.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tts/normalise.h"
#include "tts_fuzz_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    if (!tts::LoadAbbreviations(tts_fuzz::WriteFile("fuzz_tts_abr", tts_fuzz::kAbbreviations)))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string out = tts::NormaliseText(text);
    // Nothing but named characters, words and kept punctuation may come out.
    for (char c : out)
        if (c == '\t' || c == '\n' || c == '\r' || c == '\0') std::abort();
    return 0;
}
