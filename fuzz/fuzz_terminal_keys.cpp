// The terminal's key decoder on any bytes, fed in pieces as a terminal sends them: it must never
// read out of bounds, and every event it makes must be a key down or up.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "platform/terminal/backend_terminal.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    plat::term::KeyDecoder decoder;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    // The first byte, when there is one, sets how the rest is cut into reads.
    const std::size_t piece = size > 0 ? data[0] % 16 + 1 : 1;
    for (std::size_t at = 1; at < size; at += piece) decoder.Feed(bytes.substr(at, piece));
    decoder.Timeout();
    for (const plat::InputEvent& e : decoder.Take()) {
        if (e.kind == plat::InputEvent::Kind::Close) __builtin_trap();
    }
    return 0;
}
