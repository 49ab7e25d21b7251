// Feeds arbitrary bytes to the module's protocol reader, cut into pieces where the input says,
// and every message it completes to the SSML reader and the naming of signs, characters and
// keys, in each punctuation mode.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "speechd/protocol.h"
#include "speechd/spoken_names.h"
#include "speechd/ssml.h"

namespace {

void Read(const spd::Command& c) {
    if (c.kind == spd::CommandKind::Key) (void)spd::KeySaid(c.text);
    if (c.kind != spd::CommandKind::Speak && c.kind != spd::CommandKind::Char) return;
    spd::NamingSettings settings;
    for (spd::PunctuationMode mode : {spd::PunctuationMode::None, spd::PunctuationMode::Some,
                                      spd::PunctuationMode::Most, spd::PunctuationMode::All}) {
        settings.punctuation = mode;
        for (const spd::SsmlPiece& piece : spd::ReadSsml(c.text)) {
            if (piece.kind != spd::SsmlPieceKind::Text) continue;
            (void)spd::NameSigns(piece.text, settings);
            (void)spd::SpelledText(piece.text.substr(0, 64), settings);
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view input(reinterpret_cast<const char*>(data), size);
    spd::ProtocolReader reader;
    // The first byte says where the input is cut: the reader must not care how bytes arrive.
    const std::size_t piece = size > 0 ? 1 + data[0] % 17 : 1;
    for (std::size_t at = 0; at < input.size(); at += piece) {
        spd::FeedProtocol(reader, input.substr(at, piece));
        spd::Command command;
        while (spd::NextCommand(reader, command)) Read(command);
    }
    return 0;
}
