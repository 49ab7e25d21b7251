// The line protocol between speech-dispatcher and an output module, as the server of Debian 12
// speaks it: commands in on standard input, replies, events and audio out on standard output.
// The reader is fed bytes as they arrive and hands back whole commands; it keeps no more than
// one command's text, and drops what exceeds its bounds instead of growing without end.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace spd {

enum class CommandKind {
    Init,
    Audio,
    LogLevel,
    Set,
    ListVoices,
    Speak,
    Char,
    Key,
    SoundIcon,
    Stop,
    Pause,
    Quit,
    Unknown,
};

using Setting = std::pair<std::string, std::string>;

struct Command {
    CommandKind kind = CommandKind::Unknown;
    // Opened: the first line of a block command was read and its first reply is due now; the
    // same command comes again, complete, once its closing dot has been read.
    bool opened = false;
    std::string text;               // SPEAK, CHAR, KEY, SOUND_ICON: the lines, UTF-8
    std::vector<Setting> settings;  // AUDIO, SET, LOGLEVEL
    bool badSyntax = false;         // a settings line without "="
    bool tooLong = false;           // more than kLongestMessage bytes: the text was dropped
};

// The longest message taken; a longer one is refused whole, with an error reply.
inline constexpr std::size_t kLongestMessage = 4u << 20;
// The most settings one SET carries; more are a syntax error.
inline constexpr std::size_t kMostSettings = 64;
// A settings line longer than this is a syntax error.
inline constexpr std::size_t kLongestSettingLine = 4096;

struct ProtocolReader {
    std::string pending;    // bytes not yet ending in a line feed
    bool dropping = false;  // the rest of an overlong line is skipped up to its line feed
    bool inBlock = false;
    Command block;
    std::size_t blockBytes = 0;
    std::vector<Command> ready;
    std::size_t readyAt = 0;
};

// Takes bytes as they come; the commands they complete are then had from NextCommand.
void FeedProtocol(ProtocolReader& reader, std::string_view bytes);
bool NextCommand(ProtocolReader& reader, Command& command);

// The reply lines of the protocol.
struct Reply {
    static constexpr const char* kLoaded = "299 OK LOADED SUCCESSFULLY";
    static constexpr const char* kCantInit = "399 ERR CANT INIT MODULE";
    static constexpr const char* kReceivingAudio = "207 OK RECEIVING AUDIO SETTINGS";
    static constexpr const char* kAudioInitialised = "203 OK AUDIO INITIALIZED";
    static constexpr const char* kReceivingLogLevel = "207 OK RECEIVING LOGLEVEL SETTINGS";
    static constexpr const char* kLogLevelSet = "203 OK LOGLEVEL SET";
    static constexpr const char* kReceivingSettings = "203 OK RECEIVING SETTINGS";
    static constexpr const char* kSettingsReceived = "203 OK SETTINGS RECEIVED";
    static constexpr const char* kReceivingMessage = "202 OK RECEIVING MESSAGE";
    static constexpr const char* kSpeaking = "200 OK SPEAKING";
    static constexpr const char* kVoicesSent = "200 OK VOICE LIST SENT";
    static constexpr const char* kQuit = "210 OK QUIT";
    static constexpr const char* kUnknown = "300 ERR UNKNOWN COMMAND";
    static constexpr const char* kCantSpeak = "301 ERROR CANT SPEAK";
    static constexpr const char* kBadSyntax = "302 ERROR BAD SYNTAX";
    static constexpr const char* kInvalid = "303 ERROR INVALID PARAMETER OR VALUE";
    static constexpr const char* kTooLong = "305 ERROR MESSAGE TOO LONG";
    static constexpr const char* kAudioFailed = "401 ERROR AUDIO NOT INITIALIZED";
};

// The first reply of a block command (when it is opened) and the last (when it is complete).
std::string OpeningReply(CommandKind kind);

// Events, each ending in a line feed.
std::string BeginEvent();
std::string EndEvent();
std::string StopEvent();
std::string PauseEvent();
std::string IndexMarkEvent(std::string_view name);
// The longest name an event carries (a mark's, a sound icon's); the caller cuts it.
inline constexpr std::size_t kLongestEventName = 256;
std::string SoundIconEvent(std::string_view name);
// Text from a client made fit for one line of an event or the log: line feeds become blanks,
// control characters and malformed UTF-8 are shown escaped.
std::string OneLine(std::string_view text);
// A piece of 16-bit mono samples for the server to play, its bytes escaped so that no line
// feed appears in them.
std::string AudioEvent(const std::int16_t* samples, std::size_t count, int rate);

}  // namespace spd
