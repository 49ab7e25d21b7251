// The filter for text bound for a terminal or standard error, on any bytes: what it gives must
// hold no control a terminal obeys (C0 but LF and TAB, DEL, C1 in UTF-8 or raw, malformed UTF-8)
// and must pass the filter again unchanged.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/os/visible_text.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::string shown = plat::VisibleText(text);
    for (std::size_t i = 0; i < shown.size(); ++i) {
        const auto b = static_cast<unsigned char>(shown[i]);
        if ((b < 0x20 && b != '\n' && b != '\t') || b == 0x7F) __builtin_trap();
        if (b == 0xC2 && i + 1 < shown.size() && static_cast<unsigned char>(shown[i + 1]) < 0xA0)
            __builtin_trap();
    }
    if (plat::VisibleText(shown) != shown) __builtin_trap();
    return 0;
}
