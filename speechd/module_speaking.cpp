// The speaking of one message: its text cut into sentences, each read naturally, its signs
// named and spoken; the sound handed on in pieces of 40 ms, never more than a little ahead of
// what is heard, so that a STOP read between two pieces leaves almost nothing to be played.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <thread>
#include <vector>

#include "platform/os/cp1252.h"
#include "platform/sound/voice_stream.h"
#include "speechd/module_state.h"
#include "speechd/ssml.h"
#include "text/ansi_text.h"

namespace spd {

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kPiecesPerSecond = 25;
// How far the sound sent may run ahead of the clock: the server plays what it gets as it
// comes, so what it holds is at most this. Our own device keeps 150 ms queued at the sound
// server, so that a busy machine does not starve it, and drops all of it on a stop: the voice
// runs further ahead than that, into memory.
constexpr double kServerAheadSeconds = 0.12;
constexpr double kDeviceAheadSeconds = 0.3;
constexpr std::size_t kLongestSentence = 400;
constexpr std::size_t kLongestSaid = 600;
constexpr double kShortestAloneSeconds = 0.2;
constexpr double kMostStretch = 5.0;
constexpr int kSilent = 64;  // below it a sample is silence
constexpr int kToneHz = 1200;
constexpr int kToneMs = 60;
constexpr double kToneLevel = 6000;

double SecondsSinceBegin(const ModuleState& m) {
    return std::chrono::duration<double>(Clock::now() - m.beganAt).count();
}

void Begin(ModuleState& m) {
    if (m.begun) return;
    Send(m, BeginEvent());
    m.begun = true;
    m.beganAt = Clock::now();
    m.sentSeconds = 0;
}

// Waits, answering the server meanwhile, until what was sent is at most `ahead` seconds ahead
// of the clock; false when a STOP came.
bool WaitUntilAhead(ModuleState& m, double ahead) {
    for (;;) {
        ServiceInput(m, 0);
        if (m.stopRequested) return false;
        const double lead = m.sentSeconds - SecondsSinceBegin(m);
        if (lead <= ahead) return true;
        ServiceInput(m, std::max(1, static_cast<int>((lead - ahead) * 1000)));
        if (m.stopRequested) return false;
    }
}

double Ahead(const ModuleState& m) {
    return m.serverAudio ? kServerAheadSeconds : kDeviceAheadSeconds;
}

void SendPiece(ModuleState& m, const std::int16_t* samples, std::size_t count, int rate) {
    if (m.serverAudio) {
        Send(m, AudioEvent(samples, count, rate));
    } else {
        if (m.deviceRate != rate) {
            if (!plat::OpenVoiceStream(rate)) Log(m, 1, "the sound device could not be opened");
            m.deviceRate = rate;
        }
        plat::WriteVoiceSamples(samples, count);
    }
    m.sentSeconds += static_cast<double>(count) / rate;
}

// The sink of the voices: false once the message is to end.
bool Deliver(ModuleState& m, const std::int16_t* samples, std::size_t count, int rate) {
    // The voices open an utterance with a pause; before the first sound of a message it would
    // only delay what the listener waits for.
    while (!m.begun && count > 0 && std::abs(int{*samples}) < kSilent) {
        ++samples;
        --count;
    }
    if (count == 0) return !m.stopRequested;
    const std::size_t piece = static_cast<std::size_t>(rate / kPiecesPerSecond);
    for (std::size_t at = 0; at < count; at += piece) {
        Begin(m);
        if (!WaitUntilAhead(m, Ahead(m))) return false;
        SendPiece(m, samples + at, std::min(piece, count - at), rate);
    }
    ServiceInput(m, 0);
    return !m.stopRequested;
}

bool Silence(ModuleState& m, int ms, int rate) {
    std::vector<std::int16_t> zeros(static_cast<std::size_t>(rate) * ms / 1000);
    return Deliver(m, zeros.data(), zeros.size(), rate);
}

bool Tone(ModuleState& m, int rate) {
    std::vector<std::int16_t> tone(static_cast<std::size_t>(rate) * kToneMs / 1000);
    for (std::size_t i = 0; i < tone.size(); ++i) {
        double fade = std::min(1.0, std::min<double>(i, tone.size() - i) / (rate / 200.0));
        tone[i] = static_cast<std::int16_t>(kToneLevel * fade *
                                            std::sin(2 * std::numbers::pi * kToneHz * i / rate));
    }
    return Deliver(m, tone.data(), tone.size(), rate);
}

// The end of a piece of at most `longest` bytes of the text from `from`: after its last blank,
// or at the limit when it has none. Only the piece is searched.
std::size_t CutAtBlank(const std::string& text, std::size_t from, std::size_t longest) {
    const std::size_t limit = std::min(text.size(), from + longest);
    if (limit == text.size()) return limit;
    const std::size_t blank = std::string_view(text).substr(from, limit - from).rfind(' ');
    return blank != std::string_view::npos && blank > 0 ? from + blank + 1 : limit;
}

bool SayPiece(ModuleState& m, const std::string& words, double stretch = 1.0) {
    const VoiceId voice = ChosenVoice(m);
    const int rate = VoiceSampleRate(voice);
    Prosody prosody = m.prosody;
    prosody.stretch = stretch;
    return SpeakWithVoice(voice, words, prosody, [&m, rate](const std::int16_t* s, std::size_t n) {
        return Deliver(m, s, n, rate);
    });
}

// Seconds from the first sound to the last of what the voice says for `words`.
// Measured at full volume, so that a quiet setting does not make it seem shorter.
double HeardSeconds(ModuleState& m, const std::string& words) {
    const VoiceId voice = ChosenVoice(m);
    Prosody full = m.prosody;
    full.volume = Prosody{}.volume;
    std::ptrdiff_t sample = 0, first = -1, last = -1;
    SpeakWithVoice(voice, words, full, [&](const std::int16_t* s, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i, ++sample) {
            if (std::abs(int{s[i]}) < kSilent) continue;
            if (first < 0) first = sample;
            last = sample;
        }
        return true;
    });
    return first < 0 ? 0 : static_cast<double>(last - first) / VoiceSampleRate(voice);
}

// A character said alone (a screen reader moving by letters says little else): a name of one
// short syllable ("a", "é") would pass as a blip, so it is held until it lasts long enough to
// be understood, but never more than the slowest a listener would bear.
bool SayAlone(ModuleState& m, const std::string& name) {
    const double seconds = HeardSeconds(m, name);
    const double stretch =
        seconds > 0 ? std::clamp(kShortestAloneSeconds / seconds, 1.0, kMostStretch) : 1.0;
    return SayPiece(m, name, stretch);
}

// A voice gives its first sound only once it has read all it was given, and a sentence whose
// signs are named may say many times its own length: it is given in pieces.
bool Say(ModuleState& m, const std::string& words) {
    for (std::size_t from = 0; from < words.size();) {
        const std::size_t end = CutAtBlank(words, from, kLongestSaid);
        if (!SayPiece(m, words.substr(from, end - from))) return false;
        from = end;
    }
    return true;
}

// The end of the sentence that starts at `from`: after a sign that ends one and a blank, or at
// a line's end; a sentence too long is cut at its last blank.
std::size_t SentenceEnd(const std::string& text, std::size_t from) {
    const std::size_t limit = std::min(text.size(), from + kLongestSentence);
    for (std::size_t i = from; i < limit; ++i) {
        const char c = text[i];
        if (c == '\n' || ((c == '.' || c == '!' || c == '?' || c == ';') &&
                          (i + 1 == text.size() || text[i + 1] == ' ' || text[i + 1] == '\n')))
            return i + 1;
    }
    return CutAtBlank(text, from, kLongestSentence);
}

// A sentence read naturally, its signs named, each word that begins with a capital marked as
// the client asked: the word "maiúscula" before it, or the tone.
bool SaySentence(ModuleState& m, const std::string& read) {
    if (m.naming.capitals == CapitalMode::None) return Say(m, NameSigns(read, m.naming));
    const int rate = VoiceSampleRate(ChosenVoice(m));
    std::string spelled;
    for (const TextPiece& piece : CutAtCapitals(read)) {
        if (m.naming.capitals == CapitalMode::Spell) {
            if (piece.capital) spelled += std::string(" ") + kCapitalWord + " ";
            spelled += piece.text;
            continue;
        }
        if (piece.capital && !Tone(m, rate)) return false;
        if (!Say(m, NameSigns(piece.text, m.naming))) return false;
    }
    return spelled.empty() || Say(m, NameSigns(spelled, m.naming));
}

// A sentence as the natural reading should have it: the forms the server took apart put
// together again, the quotation marks the mode names named before the reading drops them.
std::string Prepared(const ModuleState& m, const std::string& sentence) {
    return NameQuotes(RejoinServerForms(sentence), m.naming);
}

bool SpeakText(ModuleState& m, const std::string& text) {
    for (std::size_t from = 0; from < text.size();) {
        const std::size_t end = SentenceEnd(text, from);
        const std::string sentence = text.substr(from, end - from);
        from = end;
        // A sentence may say nothing (signs not named) and so send no sound, between whose
        // pieces a STOP would be read: it is looked for here too.
        ServiceInput(m, 0);
        if (m.stopRequested) return false;
        if (ptbr::Trim(sentence).empty()) continue;
        const bool goOn = m.spelling
                              ? Say(m, SpelledText(sentence, m.naming))
                              : SaySentence(m, ReadFor(ChosenVoice(m), Prepared(m, sentence)));
        if (!goOn) return false;
    }
    return true;
}

// A mark is reported once the sound before it has been heard (as near as the lead allows).
bool ReachMark(ModuleState& m, const std::string& name) {
    Begin(m);
    if (!WaitUntilAhead(m, m.serverAudio ? Ahead(m) : 0)) return false;
    Send(m, IndexMarkEvent(name));
    return !m.pauseRequested;
}

bool SpeakSsml(ModuleState& m, const std::string& ssml) {
    for (const SsmlPiece& piece : ReadSsml(ssml)) {
        bool goOn = true;
        switch (piece.kind) {
            case SsmlPieceKind::Text:
                goOn = SpeakText(m, piece.text);
                break;
            case SsmlPieceKind::Mark:
                goOn = ReachMark(m, piece.text);
                break;
            case SsmlPieceKind::Break:
                goOn = Silence(m, piece.breakMs, VoiceSampleRate(ChosenVoice(m)));
                break;
        }
        if (!goOn) return false;
    }
    return true;
}

bool SpeakCharacter(ModuleState& m, const std::string& utf8) {
    const std::string bytes = plat::Utf8ToCp1252(utf8);
    if (bytes.empty()) return Say(m, SpokenText(utf8));  // none of ours: "símbolo" and its code
    bool capital = false;
    const std::string name = CharacterSaid(static_cast<unsigned char>(bytes[0]), capital);
    if (capital && m.naming.capitals == CapitalMode::Icon &&
        !Tone(m, VoiceSampleRate(ChosenVoice(m))))
        return false;
    const bool spellCapital = capital && m.naming.capitals == CapitalMode::Spell;
    // The front end names a text of one character itself, from the same table: given the
    // name "\xE9" of the letter e it would say "\xE9 agudo", so it gets the letter.
    const bool frontEndNames = name.size() == 1 && ChosenVoice(m) == VoiceId::Natural;
    const std::string said = frontEndNames ? bytes.substr(0, 1) : name;
    if (spellCapital && !Say(m, kCapitalWord)) return false;
    return SayAlone(m, said);
}

bool SpeakMessage(ModuleState& m, const Message& message) {
    switch (message.kind) {
        case CommandKind::Char:
            return SpeakCharacter(m, message.text);
        case CommandKind::Key:
            return SayAlone(m, KeySaid(plat::Utf8ToCp1252(message.text)));
        case CommandKind::SoundIcon:
            // The server plays its own sound icons.
            Begin(m);
            Send(m, SoundIconEvent(message.text.substr(0, message.text.find('\n'))));
            return true;
        default:
            return SpeakSsml(m, message.text);
    }
}

// Waits until the device has played what it was given; false when a STOP came.
bool WaitForDevice(ModuleState& m) {
    if (m.serverAudio) return WaitUntilAhead(m, Ahead(m));
    while (plat::VoiceStreamPlaying()) {
        ServiceInput(m, 5);
        if (m.stopRequested) return false;
    }
    return true;
}

void EndMessage(ModuleState& m, bool finished) {
    Begin(m);  // every end has its beginning, also that of a message with nothing to say
    if (finished) finished = WaitForDevice(m);
    if (!m.serverAudio && !finished) plat::ResetVoiceStream();
    if (finished) {
        Send(m, EndEvent());
    } else if (m.pauseRequested && !m.stopRequested) {
        Send(m, PauseEvent());
    } else {
        Send(m, StopEvent());
    }
}

}  // namespace

void SpeakNextMessage(ModuleState& m) {
    Message message = std::move(m.queue.front());
    m.queue.pop_front();
    m.speaking = true;
    m.pauseRequested = m.begun = false;
    m.stopRequested = message.cancelled;
    const bool finished = !message.cancelled && SpeakMessage(m, message) && !m.stopRequested;
    EndMessage(m, finished);
    if (m.quitReplyDue) Send(m, std::string(Reply::kQuit) + "\n");
    m.quitReplyDue = false;
    m.speaking = false;
    m.stopRequested = m.pauseRequested = false;
}

}  // namespace spd
