// Arbitrary bytes as a prosody file, then a phoneme list timed with whatever it holds.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/os/process.h"
#include "tts/prosody.h"
#include "tts_fuzz_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tts::SetProsodyMessagesShown(false);  // thousands of broken files a second
    ::setenv("KELMAR_BACKEND", "headless", 1);
    plat::StartPlatform();
    // The fixed diphone list is loaded once here, before any input, and it stays for every run.
    if (!tts::LoadDiphoneList(tts_fuzz::WriteFile("fuzz_tts_dfn", tts_fuzz::kDiphones)))
        std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // A failed load is allowed here, but the capacity checks still run, so even a rejected file
    // must leave every table within its bound.
    bool loaded = tts::LoadProsody(tts_fuzz::WriteFile("fuzz_tts_pro", data, size));
    const tts::ProsodyState& state = tts::ProsodyModule();
    if (state.durations.size() > tts::kDurationCapacity || state.keys.size() > tts::kKeyCapacity ||
        state.patterns.size() > tts::kPatternCapacity)
        std::abort();
    // Only a loaded file goes on to tokenising, pattern matching and timing.
    if (!loaded) return 0;
    tts::TextLines tokens = tts::Tokenise("Ele disse que sim, e... foi? ");
    tts::TextLines patterns = tts::ApplyProsodyPatterns(tokens, true);
    // Each pattern line must be at least four characters long, with '|' as its fourth.
    for (const std::string& line : patterns)
        if (line.size() < 4 || line[3] != '|') std::abort();
    (void)tts::ComputeProsody({";555|casa", "k",
                               ">\xA8"
                               "a",
                               "_ 20", "_,", "a", "", "__"},
                              1.3, 0.7);
    return 0;
}
