/*
 * Breaks the server's byte stream into lines and the lines into commands, and builds the reply and
 * event strings that go back. FeedProtocol keeps an unfinished line in `pending` and hands each
 * whole line to TakeLine. TakeLine either matches a command word or, while a block is open, adds a
 * setting or a text line to `block` until a lone dot closes it. Each block command is queued
 * twice, first marked opened and then complete. NextCommand hands the queue out in order, so a
 * caller drains it after each feed.
 */
#include "speechd/protocol.h"

#include <array>

#include "platform/os/visible_text.h"

namespace spd {

namespace {

struct CommandName {
    const char* word;
    CommandKind kind;
};

// A line is matched whole and case-sensitively after only its trailing blanks are cut. So "LIST
// VOICES" needs exactly one space, and "speak" or " SPEAK" is Unknown.
constexpr std::array<CommandName, 12> kCommands = {{
    {"INIT", CommandKind::Init},
    {"AUDIO", CommandKind::Audio},
    {"LOGLEVEL", CommandKind::LogLevel},
    {"SET", CommandKind::Set},
    {"LIST VOICES", CommandKind::ListVoices},
    {"SPEAK", CommandKind::Speak},
    {"CHAR", CommandKind::Char},
    {"KEY", CommandKind::Key},
    {"SOUND_ICON", CommandKind::SoundIcon},
    {"STOP", CommandKind::Stop},
    {"PAUSE", CommandKind::Pause},
    {"QUIT", CommandKind::Quit},
}};

// In AudioEvent, a sample byte equal to a line feed or to kEscape is sent as kEscape followed by
// the byte XORed with kEscapeFlip: 0x0A goes out as 0x7D 0x2A, and 0x7D as 0x7D 0x5D.
constexpr std::uint8_t kEscape = 0x7D;
constexpr std::uint8_t kEscapeFlip = 0x20;

bool TakesSettings(CommandKind kind) {
    return kind == CommandKind::Audio || kind == CommandKind::LogLevel || kind == CommandKind::Set;
}

bool TakesText(CommandKind kind) {
    return kind == CommandKind::Speak || kind == CommandKind::Char || kind == CommandKind::Key ||
           kind == CommandKind::SoundIcon;
}

std::string_view Trimmed(std::string_view line) {
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r' || line.back() == '\t'))
        line.remove_suffix(1);
    return line;
}

CommandKind KindOf(std::string_view line) {
    for (const CommandName& c : kCommands)
        if (line == c.word) return c.kind;
    return CommandKind::Unknown;
}

void AddSettingLine(Command& block, std::string_view line) {
    // The key is what comes before the first "=" and the value is everything after it: "rate=50"
    // gives ("rate", "50"), "a=b=c" gives ("a", "b=c"), "pitch=" gives an empty value, and "=5" is
    // bad syntax.
    std::size_t equals = line.find('=');
    // A rejected line only marks the block; the block's later lines are still read, and it still
    // closes at its dot.
    if (equals == std::string_view::npos || equals == 0 || line.size() > kLongestSettingLine ||
        block.settings.size() >= kMostSettings) {
        block.badSyntax = true;
        return;
    }
    block.settings.emplace_back(std::string(line.substr(0, equals)),
                                std::string(line.substr(equals + 1)));
}

void AddTextLine(ProtocolReader& r, std::string_view line) {
    if (line == "..") line = ".";  // a lone dot in the text is sent doubled
    r.blockBytes += line.size() + 1;
    // Once past the limit it stays past, since blockBytes only grows until CloseBlock resets it:
    // every later line of the block returns here and the text stays empty.
    if (r.blockBytes > kLongestMessage) {
        r.block.tooLong = true;
        r.block.text.clear();
        r.block.text.shrink_to_fit();
        return;
    }
    // A line feed goes before every line but the first, even after empty lines: the lines "" and
    // "a" give blockBytes 1 and then 3, and 3 > 2 adds the feed, so the text is "\na".
    if (!r.block.text.empty() || r.blockBytes > line.size() + 1) r.block.text += '\n';
    r.block.text.append(line);
}

void CloseBlock(ProtocolReader& r) {
    r.inBlock = false;
    r.block.opened = false;
    r.ready.push_back(std::move(r.block));
    r.block = Command{};
    r.blockBytes = 0;
}

void OpenBlock(ProtocolReader& r, CommandKind kind) {
    Command opened;
    opened.kind = kind;
    opened.opened = true;
    r.ready.push_back(opened);
    r.inBlock = true;
    r.block = Command{};
    r.block.kind = kind;
    r.blockBytes = 0;
}

void TakeLine(ProtocolReader& r, std::string_view raw) {
    std::string_view line = raw;
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (r.inBlock) {
        if (line == ".") {
            CloseBlock(r);
        } else if (TakesSettings(r.block.kind)) {
            AddSettingLine(r.block, Trimmed(line));
        } else {
            AddTextLine(r, line);
        }
        return;
    }
    CommandKind kind = KindOf(Trimmed(line));
    if (TakesSettings(kind) || TakesText(kind)) {
        OpenBlock(r, kind);
        return;
    }
    Command command;
    command.kind = kind;
    r.ready.push_back(command);
}

// A line longer than any the protocol sends: inside a text it makes the message too long,
// elsewhere it is an unknown command. Its bytes are dropped as they come.
void DropOverlongLine(ProtocolReader& r) {
    if (r.inBlock && TakesText(r.block.kind)) {
        // Set past the limit so that AddTextLine keeps the text empty for the rest of the block.
        r.blockBytes = kLongestMessage + 1;
        r.block.tooLong = true;
        r.block.text.clear();
    } else if (r.inBlock) {
        r.block.badSyntax = true;
    } else {
        r.ready.push_back(Command{});
    }
}

}  // namespace

void FeedProtocol(ProtocolReader& r, std::string_view bytes) {
    while (!bytes.empty()) {
        std::size_t end = bytes.find('\n');
        if (end == std::string_view::npos) {
            if (!r.dropping) r.pending.append(bytes);
            if (!r.dropping && r.pending.size() > kLongestMessage) {
                DropOverlongLine(r);
                r.pending.clear();
                r.pending.shrink_to_fit();
                r.dropping = true;
            }
            return;
        }
        // The line feed that ends a dropped line only ends the dropping; no part of that line is
        // taken.
        if (r.dropping) {
            r.dropping = false;
        } else if (r.pending.empty()) {
            TakeLine(r, bytes.substr(0, end));
        } else {
            r.pending.append(bytes.substr(0, end));
            TakeLine(r, r.pending);
            r.pending.clear();
        }
        bytes.remove_prefix(end + 1);
    }
}

bool NextCommand(ProtocolReader& r, Command& command) {
    // Each queued command is moved out once, in order; when none remain, the queue is emptied so
    // it does not grow across feeds.
    if (r.readyAt >= r.ready.size()) {
        r.ready.clear();
        r.readyAt = 0;
        return false;
    }
    command = std::move(r.ready[r.readyAt++]);
    return true;
}

std::string OpeningReply(CommandKind kind) {
    switch (kind) {
        case CommandKind::Audio:
            return Reply::kReceivingAudio;
        case CommandKind::LogLevel:
            return Reply::kReceivingLogLevel;
        case CommandKind::Set:
            return Reply::kReceivingSettings;
        default:
            return Reply::kReceivingMessage;
    }
}

std::string BeginEvent() {
    return "701 BEGIN\n";
}
std::string EndEvent() {
    return "702 END\n";
}
std::string StopEvent() {
    return "703 STOP\n";
}
std::string PauseEvent() {
    return "704 PAUSE\n";
}

std::string OneLine(std::string_view text) {
    // A line feed would end the line early; the other controls would reach whoever shows it.
    std::string line(text);
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    return plat::VisibleText(line);
}

// The name is not cut here, so the caller cuts it to kLongestEventName; SoundIconEvent cuts its
// own.
std::string IndexMarkEvent(std::string_view name) {
    return "700-" + OneLine(name) + "\n700 INDEX MARK\n";
}

std::string SoundIconEvent(std::string_view name) {
    return "706-" + OneLine(name.substr(0, kLongestEventName)) + "\n706 ICON\n";
}

std::string AudioEvent(const std::int16_t* samples, std::size_t count, int rate) {
    std::string event = "705-bits=16\n705-num_channels=1\n705-sample_rate=" + std::to_string(rate) +
                        "\n705-num_samples=" + std::to_string(count) +
                        "\n705-big_endian=0\n705-AUDIO";
    event += '\0';
    event.reserve(event.size() + count * 2 + count / 64 + 16);
    for (std::size_t i = 0; i < count; ++i) {
        // Each sample goes out low byte first as its 16-bit two's complement: -2 is 0xFFFE and
        // gives FE then FF.
        const auto value = static_cast<std::uint16_t>(samples[i]);
        for (std::uint8_t byte :
             {static_cast<std::uint8_t>(value & 0xFF), static_cast<std::uint8_t>(value >> 8)}) {
            if (byte == '\n' || byte == kEscape) {
                event += static_cast<char>(kEscape);
                byte ^= kEscapeFlip;
            }
            event += static_cast<char>(byte);
        }
    }
    return event + "\n705 AUDIO\n";
}

}  // namespace spd
