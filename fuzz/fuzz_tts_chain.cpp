// Arbitrary bytes as an utterance through the whole front end, from the normalisation to the
// MBROLA lines, over a small complete data set; the streaming run must agree with it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "tts/frontend.h"
#include "tts/normalise.h"
#include "tts/prosody.h"
#include "tts_fuzz_files.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    tts::SetProsodyMessagesShown(false);  // thousands of broken files a second
    tts::FrontEndFiles files{tts_fuzz::WriteFile("fuzz_tts_nrl", tts_fuzz::kRules),
                             tts_fuzz::WriteFile("fuzz_tts_exc", tts_fuzz::kExceptions),
                             tts_fuzz::WriteFile("fuzz_tts_abr", tts_fuzz::kAbbreviations),
                             tts_fuzz::WriteFile("fuzz_tts_pro", tts_fuzz::kProsody),
                             tts_fuzz::WriteFile("fuzz_tts_dfn", tts_fuzz::kDiphones)};
    std::string error;
    if (!tts::LoadFrontEnd(files, error)) std::abort();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size > 4096) return 0;  // an utterance, not a book
    std::string text(reinterpret_cast<const char*>(data), size);
    tts::FrontEndResult r = tts::RunFrontEnd(text, 1.0, 0.8);
    if (r.phonemes.empty() || r.phonemes.back() != "__") std::abort();
    // Normalised in small pieces, the text must read the same.
    tts::TextNormaliser normaliser(text);
    std::string pieces;
    while (normaliser.Next(pieces, pieces.size() + 5)) {
    }
    if (pieces != tts::NormaliseText(text)) std::abort();
    // The streaming runs of every stage must give the very same lines.
    const std::pair<tts::FrontEndStage, const tts::TextLines*> stages[] = {
        {tts::FrontEndStage::Tokens, &r.tokens},
        {tts::FrontEndStage::Patterns, &r.patterns},
        {tts::FrontEndStage::Phonemes, &r.phonemes},
        {tts::FrontEndStage::Mbrola, &r.lines}};
    for (const auto& [stage, whole] : stages) {
        tts::TextLines streamed;
        tts::StreamStage(r.normalised, stage, 1.0, 0.8, [&streamed](const tts::TextLines& batch) {
            streamed.insert(streamed.end(), batch.begin(), batch.end());
            return true;
        });
        if (streamed != *whole) std::abort();
    }
    return 0;
}
