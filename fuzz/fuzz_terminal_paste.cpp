// A bracketed paste of any bytes (its own end mark among them), fed in pieces as a terminal sends
// them: it must give typed characters only (a character key, Space or a packet), never Enter,
// Esc, an arrow, a function key or a modifier, and the key after the paste's burst must come
// through as that key.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/terminal/backend_terminal.h"

namespace {

bool TypesACharacter(plat::Key key) {
    return key == plat::kKeyPacket || key == plat::kKeySpace ||
           (key >= plat::kKey0 && key <= plat::kKey0 + 9) ||
           (key >= plat::kKeyA && key <= plat::kKeyA + 25) || key >= plat::kKeyOemSemicolon;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::string pasted(reinterpret_cast<const char*>(data) + 1, size - 1);
    const std::string bytes = "\x1b[200~" + pasted + "\x1b[201~";
    const std::size_t piece = data[0] % 16 + 1;
    plat::term::KeyDecoder decoder;
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        decoder.Feed(std::string_view(bytes).substr(at, piece));
    }
    decoder.Timeout();
    decoder.Feed("\x1b[24~");
    decoder.Timeout();
    const auto events = decoder.Take();
    if (events.size() < 2 || events[events.size() - 2].key != plat::kKeyF12) __builtin_trap();
    for (std::size_t i = 0; i + 2 < events.size(); ++i) {
        if (!TypesACharacter(events[i].key) || events[i].modifiers.ctrl || events[i].modifiers.alt)
            __builtin_trap();
    }
    return 0;
}
