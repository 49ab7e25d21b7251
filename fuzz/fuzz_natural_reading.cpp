// Arbitrary bytes as a text for natural reading, for both readers, and its result through the
// front end's normalisation.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "text/natural_reading.h"
#include "tts/normalise.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string front = ptbr::ReadNaturally(text, ptbr::NaturalReader::FrontEnd);
    std::string split = ptbr::ReadNaturally(text, ptbr::NaturalReader::Splitter);
    // Words are added, nothing is lost for good: a text with a letter or digit keeps one.
    bool hadContent =
        text.find_first_of("0123456789abcdefghijklmnopqrstuvwxyz") != std::string::npos;
    if (hadContent && (front.empty() || split.empty())) std::abort();
    (void)tts::NormaliseText(front);
    return 0;
}
