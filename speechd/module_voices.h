// The module's two voices, giving samples instead of playing them: the natural-prosody engine
// (the synthesizer library with the text front end) and the diphone voice (letter-to-sound
// rules). Both read what they are given naturally first; both hand their sound over in small
// pieces, and a piece refused ends the utterance at once.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace spd {

enum class VoiceId { Natural, Diphone };

struct VoiceInfo {
    VoiceId id;
    const char* name;  // as LIST VOICES gives it and SET synthesis_voice takes it
};
inline constexpr VoiceInfo kVoices[] = {
    {VoiceId::Natural, "kelmar-natural"},
    {VoiceId::Diphone, "kelmar-difones"},
};

struct VoicesStarted {
    bool natural = false;
    bool diphone = false;
    // What failed and the file at fault, in the user's language (Windows-1252).
    std::string naturalProblem, diphoneProblem;
};

// Reads the configuration and starts both voices; a voice that cannot start says why.
VoicesStarted StartVoices();
void CloseVoices();
bool VoiceReady(VoiceId voice);

// The speech settings, as the server's SET gives them (-100 to 100).
struct Prosody {
    int rate = 0;
    int pitch = 0;
    int volume = 100;
    // How much longer than the rate's pace each sound is held: a letter said alone is held
    // longer, to be understood.
    double stretch = 1.0;
};
// Words per minute for a rate: from 130 at -100 to 450 at 100, each step the same ratio.
double WordsPerMinute(int rate);

int VoiceSampleRate(VoiceId voice);

// Takes 16-bit mono samples at the voice's rate; false: no more are wanted.
using SampleSink = std::function<bool(const std::int16_t* samples, std::size_t count)>;

// The text read naturally, as the voice's own reader of it wants it (the diphone voice cannot
// raise its voice for a question, so its marks become full stops).
std::string ReadFor(VoiceId voice, const std::string& text);

// One text (Windows-1252, read naturally and its signs named) spoken by the voice. False when
// the sink refused a piece.
bool SpeakWithVoice(VoiceId voice, const std::string& text, const Prosody& prosody,
                    const SampleSink& sink);

}  // namespace spd
