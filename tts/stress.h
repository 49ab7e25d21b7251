// Module uttsTonica: where the stress of a Portuguese word falls.
#pragma once
#include <cstddef>
#include <string_view>

namespace tts {

// Short function words that are said without stress: anything under three letters, POR, DAS,
// DOS, COM, NÃO, SIM. The word is in upper case.
bool IsUnstressedWord(std::string_view word);

// 1-based position of the stressed vowel, 0 when the word has no vowel. The last written
// accent wins; otherwise the ending decides (paroxytone after a, e, o, as, es, os, am, em;
// oxytone after i, u, im, om, um and other consonants; the u of gu and qu is skipped).
std::size_t FindStressPosition(std::string_view word);

}  // namespace tts
