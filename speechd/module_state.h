// The state of the output module, shared by its command handling and its speaking loop.
#pragma once
#include <chrono>
#include <deque>
#include <string>

#include "speechd/module.h"
#include "speechd/module_voices.h"
#include "speechd/protocol.h"
#include "speechd/spoken_names.h"

namespace spd {

struct Message {
    CommandKind kind = CommandKind::Speak;
    std::string text;        // UTF-8, as received
    bool cancelled = false;  // stopped before it began: only its events are due
};

// What may wait behind the message being spoken: the server sends one message at a time, so
// more is a client flooding it, refused rather than held without bound.
inline constexpr std::size_t kMostQueuedMessages = 64;
inline constexpr std::size_t kMostQueuedBytes = 8u << 20;

enum class VoiceType { First, Second };

struct ModuleState {
    int in = 0;
    int out = 1;
    ModuleOptions options;
    ProtocolReader reader;
    bool initialised = false;
    bool quit = false;
    bool quitReplyDue = false;  // QUIT came while speaking: answered after the end event
    int logLevel = 3;
    // Settings of the messages to come.
    std::string synthesisVoice;  // empty: chosen by the voice type
    VoiceType voiceType = VoiceType::First;
    Prosody prosody;
    NamingSettings naming;
    bool spelling = false;
    std::string language = "pt-BR";
    // Sound: to the server, or to our own device at the rate it was opened with.
    bool serverAudio = true;
    int deviceRate = 0;
    std::deque<Message> queue;
    // The message being spoken.
    bool speaking = false;
    bool stopRequested = false;
    bool pauseRequested = false;
    bool begun = false;
    std::chrono::steady_clock::time_point beganAt;
    double sentSeconds = 0;
};

// Writes to the server, whole.
void Send(ModuleState& m, const std::string& bytes);
void Log(const ModuleState& m, int level, const std::string& text);
// Reads what the server has sent, waiting up to `timeoutMs` (0: not at all, -1: until
// something comes), and handles every command it completes.
void ServiceInput(ModuleState& m, int timeoutMs);
void HandleCommand(ModuleState& m, Command& command);
VoiceId ChosenVoice(const ModuleState& m);
// Speaks the first queued message, with its events.
void SpeakNextMessage(ModuleState& m);

}  // namespace spd
