// Module uttsTonica: where the stress of a Portuguese word falls.
#pragma once
#include <cstddef>
#include <string_view>

namespace tts {

// Short function words that are said without stress: anything under three letters, POR, DAS,
// DOS, COM, NÃO, SIM. The word is in upper case.
bool IsUnstressedWord(std::string_view word);

// 1-based position of the stressed vowel, 0 when the word has no vowel. An acute or circumflex
// wins; a tilde stresses only the last syllable (órfão, pãozinho keep theirs elsewhere);
// otherwise the ending decides (paroxytone after a, e, o, as, es, os, am, em, ens; oxytone
// after i, u, im, om, um and other consonants; the u of gu and qu is skipped). A final ai, ei
// or oi after another vowel is the stressed syllable (continuei), and an i or u before a nasal
// or r that closes its syllable keeps the stress (rainha, saindo, cairmos).
std::size_t FindStressPosition(std::string_view word);

}  // namespace tts
