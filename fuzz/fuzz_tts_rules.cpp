// Arbitrary bytes as a letter-rule file, then words transcribed with whatever it holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "tts/letter_rules.h"
#include "tts/transcribe.h"
#include "tts_fuzz_files.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!tts::LoadRules(tts_fuzz::WriteFile("fuzz_tts_rules", data, size))) std::abort();
    for (const char* word : {"CASA", "A", "QUEIJO", "\xC7\xC3O", "SS", "(X)#%&*+[\\]_|"}) {
        tts::TextLines out;
        tts::TranscribeWord(word, 2, out);
        if (out.empty() || !out.back().empty()) std::abort();
    }
    return 0;
}
