// Arbitrary bytes as an exception file, then words looked up in it.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tts/exceptions.h"
#include "tts_fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!tts::LoadExceptions(tts_fuzz::WriteFile("fuzz_tts_exc", data, size))) std::abort();
    const auto& entries = tts::Exceptions().entries;
    // Whatever the input, the loaded table may not grow past kExceptionCapacity entries.
    if (entries.size() > tts::kExceptionCapacity) std::abort();
    // Entries must be sorted by Word; equal neighbours pass, and only a smaller successor aborts.
    for (std::size_t i = 1; i < entries.size(); ++i)
        if (entries[i].Word < entries[i - 1].Word) std::abort();
    // The results are discarded; only a crash counts.
    for (const char* word : {"CASAS", "SM", "", "A=B", "MMMM"}) {
        std::string w = word;
        tts::ApplyExceptions(w);
    }
    return 0;
}
