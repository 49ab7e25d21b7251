// The terminal backend: the console drawn with escape sequences on the terminal the program
// runs in (over SSH, on a text console), keys read in raw mode. One cell of the terminal is one
// "pixel" of the layer: fonts are 1 by 1, so the console's grid maps cell for cell.
#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/window/backend.h"
#include "platform/window/input.h"

namespace plat::term {

// The backend on the controlling terminal, or nullptr when there is none (`why` says why).
std::unique_ptr<internal::Backend> MakeBackend(std::string& why);

// True when the process has a terminal to draw on: standard input is one.
bool HaveTerminal();

// Turns the bytes a terminal sends into the layer's key events, as the SDL keyboard makes them
// (a US layout; other characters as kKeyPacket). Understands the usual xterm sequences
// (CSI and SS3 with modifier parameters, ESC as Alt, control bytes as Ctrl), xterm's
// modifyOtherKeys form (CSI 27;m;k~), the "CSI k;m u" form, and the kitty keyboard protocol
// with event types, which alone reports key releases. Without it a key goes down and up at once.
// A bracketed paste (CSI 200~ ... CSI 201~) is text, never keys: its characters are typed as
// they are, its control bytes (line ends, tabs, escapes) as blanks, so that no pasted byte can
// press Enter, an arrow or a function key. A paste ends with the burst of input its end mark
// came in (until Timeout): bytes in that burst after the mark are text too, since a pasted text
// may carry the mark itself. A sequence that runs past kLongestSequence bytes is
// no key: it is dropped up to its end, so that a flood of parameters costs no more than reading.
class KeyDecoder {
public:
    static constexpr std::size_t kLongestSequence = 64;

    void Feed(std::string_view bytes);
    // True while the bytes held may still be the start of a sequence (or of a paste's end), or
    // a paste's burst has not yet ended.
    bool Waiting() const { return !held_.empty() || pasteEnded_; }
    // No more bytes came: what is held is taken as typed (a lone ESC is the Esc key).
    void Timeout();
    std::vector<InputEvent> Take();

    // Replies to the start-up queries: the kitty protocol's flags, and the device attributes,
    // which every terminal answers (so that its reply ends the wait for the other).
    bool KittyReplied() const { return kittyReplied_; }
    bool AttributesReplied() const { return attributesReplied_; }

private:
    // Each returns the bytes used, 0 when more are needed.
    std::size_t ParseOne(std::string_view s, bool final);
    std::size_t ParseEscape(std::string_view s, bool final);
    std::size_t ParseCsi(std::string_view s, bool final);
    std::size_t ParseSs3(std::string_view s, bool final);
    std::size_t ParseText(std::string_view s, bool final, bool alt);
    std::size_t ParsePaste(std::string_view s, bool final);
    std::size_t SkipLongSequence(std::string_view s);
    void PastedText(std::string_view text);
    void PasteEndMark();
    void EndPasteWithBurst();
    void Csi(std::string_view params, char final);
    void KittyKey(unsigned code, const std::vector<unsigned>& mods,
                  const std::vector<unsigned>& text);
    void Character(char32_t cp, Modifiers mods);
    void Both(Key key, Modifiers mods, std::uint8_t character = 0);
    void Emit(InputEvent::Kind kind, Key key, Modifiers mods, std::uint8_t character = 0);

    // Keys down as packets (their release names only the key): a few at a time.
    struct DownKey {
        unsigned code;
        Key key;
        std::uint8_t packet;
    };
    static constexpr std::size_t kMaxDownKeys = 16;
    std::vector<DownKey> downAs_;
    std::string held_;
    std::vector<InputEvent> out_;
    bool pasting_ = false;      // between the start and the end of a bracketed paste
    bool pasteEnded_ = false;   // its end mark came; it ends with the burst it came in
    bool skippingCsi_ = false;  // inside a sequence too long to be a key
    bool kittyReplied_ = false;
    bool attributesReplied_ = false;
};

}  // namespace plat::term
