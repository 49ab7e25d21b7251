/*
 * Runs a speech module that answers a line protocol on two file descriptors. RunModule loops until
 * quit is set: while messages are queued it hands them to SpeakNextMessage, and otherwise
 * ServiceInput blocks on the input. ServiceInput feeds what it reads to the protocol reader, and
 * each complete command goes to HandleCommand, which updates the one shared ModuleState and
 * replies through Send. SET and AUDIO settings pass through ApplySetting or ApplyAudioSetting.
 * STOP keeps cancelled messages in the queue, so their events are still sent. Send and
 * ServiceInput set quit when the server goes away.
 */
#include "speechd/module.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>

#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "platform/sound/voice_stream.h"
#include "speechd/module_state.h"

namespace spd {

namespace {

// At most this many bytes are taken by each read in ServiceInput, into a static buffer.
constexpr std::size_t kReadChunk = 65536;
// Numeric settings are clamped to this range, so "250" is stored as 100 and "-300" as -100.
constexpr int kLowestSetting = -100;
constexpr int kHighestSetting = 100;

// Accepts only a whole decimal string that strtol fully consumes. Empty text, trailing characters
// such as "12x", or a value outside long (errno set) return false and leave number unchanged.
bool ParseNumber(const std::string& value, int& number) {
    if (value.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long parsed = std::strtol(value.c_str(), &end, 10);
    if (*end != '\0' || errno != 0) return false;
    number = static_cast<int>(std::clamp<long>(parsed, kLowestSetting, kHighestSetting));
    return true;
}

// Each match sets on and returns true through the comma expression; any other value leaves on
// untouched and is refused.
bool ParseSwitch(const std::string& value, bool& on) {
    if (value == "on" || value == "1") return on = true, true;
    if (value == "off" || value == "0") return on = false, true;
    return false;
}

bool KnownVoiceName(const std::string& name) {
    for (const VoiceInfo& v : kVoices)
        if (name == v.name) return true;
    return false;
}

// The server's voice types: the first of each kind is our default voice, the others the other.
bool ParseVoiceType(const std::string& value, VoiceType& type) {
    // The value is lowered first, so "Male1" matches as well as "male1".
    static const char* kFirst[] = {"male1", "female1", "child_male"};
    static const char* kSecond[] = {"male2", "male3", "female2", "female3", "child_female"};
    std::string lower;
    for (char c : value) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    for (const char* t : kFirst)
        if (lower == t) return type = VoiceType::First, true;
    for (const char* t : kSecond)
        if (lower == t) return type = VoiceType::Second, true;
    return false;
}

// NULL: the client set nothing, so the setting goes back to its default. The server sends the
// settings of each message's own client before it, and a client that chose nothing must not
// keep what another chose.
bool ResetSetting(ModuleState& m, const std::string& name) {
    // Built once from a default-constructed state. Every branch returns true, so NULL is accepted
    // even for a name listed nowhere here.
    static const ModuleState defaults;
    if (name == "rate") m.prosody.rate = defaults.prosody.rate;
    if (name == "pitch") m.prosody.pitch = defaults.prosody.pitch;
    if (name == "volume") m.prosody.volume = defaults.prosody.volume;
    if (name == "punctuation_mode") m.naming.punctuation = defaults.naming.punctuation;
    // The sign lists are emptied rather than copied from the defaults.
    if (name == "punctuation_some") m.naming.someSigns.clear();
    if (name == "punctuation_most") m.naming.mostSigns.clear();
    if (name == "spelling_mode") m.spelling = defaults.spelling;
    if (name == "cap_let_recogn") m.naming.capitals = defaults.naming.capitals;
    if (name == "voice" || name == "voice_type") m.voiceType = defaults.voiceType;
    if (name == "synthesis_voice") m.synthesisVoice.clear();
    if (name == "language") m.language = defaults.language;
    return true;
}

// A voice name that is none of ours (a language such as "pt-BR", "None", another module's
// voice) is what a client sends when it means the language's voice: that voice speaks, as
// the other modules do, instead of the message being refused and the client left waiting.
bool SetSynthesisVoice(ModuleState& m, const std::string& value) {
    // An unknown name clears synthesisVoice, so ChosenVoice falls back to the configured default
    // voice and the voice type.
    m.synthesisVoice = KnownVoiceName(value) ? value : std::string();
    if (m.synthesisVoice.empty())
        Log(m, 4, "voice " + OneLine(value) + " is not ours: the default voice speaks");
    return true;
}

// One setting of SET; false when the name or the value is not one we take.
bool ApplySetting(ModuleState& m, const std::string& name, const std::string& value) {
    // NULL is tested before the name, so it resets any setting instead of being parsed as a value.
    if (value == "NULL") return ResetSetting(m, name);
    if (name == "rate") return ParseNumber(value, m.prosody.rate);
    if (name == "pitch") return ParseNumber(value, m.prosody.pitch);
    if (name == "volume") return ParseNumber(value, m.prosody.volume);
    // The value must still be a valid number for the setting to count as taken, but it is then
    // discarded.
    if (name == "pitch_range") {
        int ignored = 0;
        return ParseNumber(value, ignored);
    }
    if (name == "punctuation_mode") return ParsePunctuationMode(value, m.naming.punctuation);
    // The sign lists are stored converted from UTF-8 to CP1252.
    if (name == "punctuation_some") return m.naming.someSigns = plat::Utf8ToCp1252(value), true;
    if (name == "punctuation_most") return m.naming.mostSigns = plat::Utf8ToCp1252(value), true;
    if (name == "spelling_mode") return ParseSwitch(value, m.spelling);
    if (name == "cap_let_recogn") return ParseCapitalMode(value, m.naming.capitals);
    if (name == "voice" || name == "voice_type") return ParseVoiceType(value, m.voiceType);
    if (name == "synthesis_voice") return SetSynthesisVoice(m, value);
    if (name == "language") {
        // Every text is read as Portuguese; another language is taken, and noted.
        if (value.rfind("pt", 0) != 0)
            Log(m, 3, "only Portuguese is spoken; language " + OneLine(value));
        m.language = value;
        return true;
    }
    return false;
}

// Our own device is opened when the server asks for it, so that one that cannot open is said
// in the reply rather than found out by a listener hearing nothing.
bool ApplyAudioSetting(ModuleState& m, const std::string& name, const std::string& value,
                       bool& deviceFailed) {
    if (name == "audio_output_method") {
        // Any method other than "server" opens our stream at the chosen voice's rate. A deviceRate
        // of 0 records the failure.
        m.serverAudio = value == "server";
        if (m.serverAudio) return true;
        const int rate = VoiceSampleRate(ChosenVoice(m));
        deviceFailed = !plat::OpenVoiceStream(rate);
        m.deviceRate = deviceFailed ? 0 : rate;
        if (deviceFailed) Log(m, 1, "the sound device could not be opened: " + OneLine(value));
        return true;
    }
    return name.rfind("audio_", 0) == 0;  // the other devices' own settings: ours is fixed
}

// Every setting is applied even after one fails, so the valid ones take effect. An invalid reply
// outranks a device failure.
std::string SettingsReply(ModuleState& m, const Command& c) {
    if (c.badSyntax) return Reply::kBadSyntax;
    bool allTaken = true;
    bool deviceFailed = false;
    for (const Setting& s : c.settings) {
        bool taken = c.kind == CommandKind::Audio
                         ? ApplyAudioSetting(m, s.first, s.second, deviceFailed)
                         : ApplySetting(m, s.first, s.second);
        if (!taken) Log(m, 3, "setting not taken: " + OneLine(s.first + "=" + s.second));
        allTaken = allTaken && taken;
    }
    if (!allTaken) return Reply::kInvalid;
    if (deviceFailed) return Reply::kAudioFailed;
    return c.kind == CommandKind::Audio ? Reply::kAudioInitialised : Reply::kSettingsReceived;
}

std::string LogLevelReply(ModuleState& m, const Command& c) {
    if (c.badSyntax) return Reply::kBadSyntax;
    for (const Setting& s : c.settings) {
        int level = 0;
        // Any other name, or a non-number, refuses the command, though levels set earlier in the
        // same command stay set. A command with no settings still gets kLogLevelSet.
        if ((s.first != "log_level" && s.first != "level") || !ParseNumber(s.second, level))
            return Reply::kInvalid;
        m.logLevel = level;
    }
    return Reply::kLogLevelSet;
}

void Init(ModuleState& m) {
    // A repeated INIT only repeats the loaded reply; the voices are not started again.
    if (m.initialised) {
        Send(m, std::string(Reply::kLoaded) + "\n");
        return;
    }
    const auto began = std::chrono::steady_clock::now();
    VoicesStarted started = StartVoices();
    Log(m, 4,
        "voices started in " +
            std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(
                               std::chrono::steady_clock::now() - began)
                               .count()) +
            " ms");
    std::string lines;
    if (!started.natural) lines += "natural: " + plat::Cp1252ToUtf8(started.naturalProblem);
    if (!started.diphone) {
        if (!lines.empty()) lines += "; ";
        lines += "difones: " + plat::Cp1252ToUtf8(started.diphoneProblem);
    }
    if (!lines.empty()) Log(m, 1, "voice not started: " + lines);
    // Initialisation succeeds when at least one voice started. Problems are joined with "; " and
    // sent on a 399- line before the failure reply, or a 299- line before the loaded reply.
    m.initialised = started.natural || started.diphone;
    if (!m.initialised) {
        Send(m, "399-Kelmar: " + lines + "\n" + Reply::kCantInit + "\n");
        return;
    }
    std::string first = lines.empty() ? "Kelmar: both voices ready" : "Kelmar: " + lines;
    Send(m, "299-" + first + "\n" + Reply::kLoaded + "\n");
}

void ListVoices(ModuleState& m) {
    std::string list;
    for (const VoiceInfo& v : kVoices) {
        // Only ready voices are listed, each twice: once for pt-BR and once for pt.
        if (!VoiceReady(v.id)) continue;
        list += std::string("200-") + v.name + "\tpt-BR\tnone\n";
        list += std::string("200-") + v.name + "\tpt\tnone\n";
    }
    Send(m, list + Reply::kVoicesSent + "\n");
}

// Counts the bytes of every queued text plus the new one. Cancelled messages have no text left,
// but they still count toward kMostQueuedMessages.
bool RoomInQueue(const ModuleState& m, std::size_t bytes) {
    std::size_t queued = bytes;
    for (const Message& message : m.queue) queued += message.text.size();
    return m.queue.size() < kMostQueuedMessages && queued <= kMostQueuedBytes;
}

void TakeMessage(ModuleState& m, Command& c) {
    if (c.tooLong) {
        Log(m, 2, "message refused: longer than " + std::to_string(kLongestMessage) + " bytes");
        Send(m, std::string(Reply::kTooLong) + "\n");
        return;
    }
    // A message is refused only when no voice at all is ready.
    if (!VoiceReady(ChosenVoice(m)) && !VoiceReady(VoiceId::Natural) &&
        !VoiceReady(VoiceId::Diphone)) {
        Send(m, std::string(Reply::kCantSpeak) + "\n");
        return;
    }
    if (!RoomInQueue(m, c.text.size())) {
        Log(m, 2, "message refused: too many messages are waiting");
        Send(m, std::string(Reply::kCantSpeak) + "\n");
        return;
    }
    // The text is moved out of the command, leaving c.text unspecified afterwards.
    m.queue.push_back({c.kind, std::move(c.text)});
    Send(m, std::string(Reply::kSpeaking) + "\n");
}

// Every message accepted ends with its events, one stopped before it began too: a client
// waits for them.
void CancelQueued(ModuleState& m) {
    // The messages stay queued so their events are still sent; only their text is dropped and its
    // memory released.
    for (Message& message : m.queue) {
        message.cancelled = true;
        message.text.clear();
        message.text.shrink_to_fit();
    }
}

}  // namespace

// Loops over partial writes and retries after EINTR. An error or a zero-byte write sets quit and
// stopRequested and drops the rest of the bytes.
void Send(ModuleState& m, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(m.out, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // The server is gone: nobody is left to speak for.
            m.quit = true;
            m.stopRequested = true;
            return;
        }
        done += static_cast<std::size_t>(n);
    }
}

// Lower levels are more important: a line is written to stderr only when its level is at most
// logLevel.
void Log(const ModuleState& m, int level, const std::string& text) {
    if (level <= m.logLevel) std::cerr << "sd_kelmar: " << text << std::endl;
}

// The name comes from synthesisVoice, or from the configured default when none is set.
// "kelmar-difones" picks Diphone and anything else Natural. The voice type swaps the choice only
// when no synthesis voice was chosen, and an unready pick swaps back. Example: default natural,
// type Second, diphone not ready gives Diphone, then Natural. With neither voice ready, the result
// is still unready.
VoiceId ChosenVoice(const ModuleState& m) {
    const std::string& name = m.synthesisVoice.empty() ? m.options.defaultVoice : m.synthesisVoice;
    VoiceId chosen = name == "kelmar-difones" ? VoiceId::Diphone : VoiceId::Natural;
    if (m.synthesisVoice.empty() && m.voiceType == VoiceType::Second)
        chosen = chosen == VoiceId::Natural ? VoiceId::Diphone : VoiceId::Natural;
    if (!VoiceReady(chosen))
        chosen = chosen == VoiceId::Natural ? VoiceId::Diphone : VoiceId::Natural;
    return chosen;
}

void HandleCommand(ModuleState& m, Command& c) {
    // When c.opened is set, only the reply from OpeningReply for the command's kind is sent;
    // nothing in the state changes.
    if (c.opened) {
        Send(m, OpeningReply(c.kind) + "\n");
        return;
    }
    switch (c.kind) {
        case CommandKind::Init:
            Init(m);
            break;
        case CommandKind::Audio:
        case CommandKind::Set:
            Send(m, SettingsReply(m, c) + "\n");
            break;
        case CommandKind::LogLevel:
            Send(m, LogLevelReply(m, c) + "\n");
            break;
        case CommandKind::ListVoices:
            ListVoices(m);
            break;
        case CommandKind::Speak:
        case CommandKind::Char:
        case CommandKind::Key:
        case CommandKind::SoundIcon:
            TakeMessage(m, c);
            break;
        case CommandKind::Stop:
            CancelQueued(m);
            // STOP sends no reply here. Stop and pause are requested only while speaking;
            // otherwise they are set to false.
            m.stopRequested = m.speaking;
            break;
        case CommandKind::Pause:
            m.pauseRequested = m.speaking;
            break;
        case CommandKind::Quit:
            // While speaking, the QUIT reply is deferred through quitReplyDue. The queue is
            // emptied either way, so nothing further is spoken.
            if (m.speaking) {
                m.quitReplyDue = true;
            } else {
                Send(m, std::string(Reply::kQuit) + "\n");
            }
            m.queue.clear();
            m.quit = true;
            m.stopRequested = m.speaking;
            break;
        case CommandKind::Unknown:
            Send(m, std::string(Reply::kUnknown) + "\n");
            break;
    }
}

void ServiceInput(ModuleState& m, int timeoutMs) {
    // With a timeout of -1, poll waits without limit; a timeout or a poll error returns with
    // nothing done.
    pollfd p{m.in, POLLIN, 0};
    int ready = ::poll(&p, 1, timeoutMs);
    if (ready <= 0) return;
    static char buffer[kReadChunk];
    ssize_t n = ::read(m.in, buffer, sizeof buffer);
    // An interrupted or not-ready read is simply dropped; the next call polls again.
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) return;
    if (n <= 0) {
        // The server closed our input: it is gone or has ended us.
        m.quit = true;
        m.stopRequested = m.speaking;
        m.queue.clear();
        return;
    }
    // All complete commands in the reader are handled before returning, so one read can carry
    // several.
    FeedProtocol(m.reader, std::string_view(buffer, static_cast<std::size_t>(n)));
    Command command;
    while (NextCommand(m.reader, command)) HandleCommand(m, command);
}

// The module's configuration is a few lines; a device or a FIFO named in its place is refused
// rather than read without end or waited on for ever.
constexpr std::size_t kLargestModuleConfig = 1024 * 1024;

// Skips blank lines and lines starting with '#'. The name runs up to the first space or tab, and
// the value is the text between the next two double quotes. Lines without both quotes are skipped,
// and an unknown default voice is ignored. False only when the file is not read.
bool ReadModuleOptions(const std::string& path, ModuleOptions& options) {
    std::string bytes;
    if (plat::ReadSmallFile(path, kLargestModuleConfig, bytes) != plat::SmallFileRead::Read)
        return false;
    std::istringstream file(bytes);
    std::string line;
    while (std::getline(file, line)) {
        std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] == '#') continue;
        std::size_t space = line.find_first_of(" \t", start);
        if (space == std::string::npos) continue;
        std::string name = line.substr(start, space - start);
        std::size_t open = line.find('"', space);
        std::size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) continue;
        std::string value = line.substr(open + 1, close - open - 1);
        if (name == "KelmarDefaultVoice" && KnownVoiceName(value)) options.defaultVoice = value;
        if (name == "KelmarConfigFolder") options.configFolder = value;
    }
    return true;
}

// The state is static and persists across calls. Queued messages come before input, so commands
// wait while the queue holds messages. The voices are closed once quit is set.
int RunModule(int in, int out, const ModuleOptions& options) {
    static ModuleState state;  // large: the protocol reader's buffers
    ModuleState& m = state;
    m.in = in;
    m.out = out;
    m.options = options;
    while (!m.quit) {
        if (!m.queue.empty()) {
            SpeakNextMessage(m);
            continue;
        }
        ServiceInput(m, -1);
    }
    CloseVoices();
    return 0;
}

}  // namespace spd
