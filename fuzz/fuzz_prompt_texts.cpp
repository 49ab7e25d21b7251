// Feeds arbitrary bytes as the list of prompt texts: every entry must have a name without blanks
// and a text without line ends, and there are never more entries than the list may hold.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "speech/prompt_texts.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const auto entries = ParsePromptTexts(text);
    if (entries.size() > kMostPromptTexts) std::abort();
    for (const auto& [name, said] : entries) {
        if (name.empty() || name.find_first_of(" \t\r\n") != std::string::npos) std::abort();
        if (said.find('\n') != std::string::npos) std::abort();
    }
    return 0;
}
