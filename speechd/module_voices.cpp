#include "speechd/module_voices.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/os/files.h"
#include "speech/startup.h"
#include "text/ansi_text.h"
#include "text/natural_reading.h"
#include "text/word_tables.h"
#include "tradutor/diphone.h"
#include "tradutor/diphone_state.h"
#include "tradutor/rules.h"
#include "tts/frontend.h"
#include "tts/kmtolmek.h"
#include "tts/mbrola.h"
#include "tts/norea.h"

namespace spd {

namespace {

constexpr int kNaturalRate = 16000;
constexpr int kDiphoneRate = 11025;
constexpr double kSlowestWpm = 130;
constexpr double kFastestWpm = 450;
// Words per minute of the engine at duration factor 1, measured on the module's own reading of
// running text; the factor for a rate is this over the rate's words per minute.
constexpr double kNaturalWpmAtOne = 164;
// Words per minute of the diphone voice's five speed levels as the module speaks them (words by
// the letter-to-sound rules, pauses after signs), on running text. A rate takes the slowest
// level at least as fast as it, and holds its vowels longer to come down to the rate's pace.
constexpr double kDiphoneLevelWpm[5] = {164, 215, 280, 362, 546};
constexpr std::size_t kLongestRun = 900;  // what the letter-to-sound rules take at once
constexpr int kLongestDigitRun = 15;      // longer runs of digits are said digit by digit
constexpr const char* kPauseSigns = ".,;:!?";

struct ModuleVoices {
    bool natural = false;
    bool diphone = false;
    int diphoneLevel = 0;
    std::vector<std::int16_t> samples;
};

ModuleVoices& Voices() {
    static ModuleVoices voices;
    return voices;
}

std::string NotFound(const std::string& path) {
    return "Arquivo n\xE3o encontrado: " + plat::ResolvePath(path);
}

// The engine says only that something failed; the file at fault is found here.
std::string NaturalProblem() {
    const tts::KmTolmekConfig& c = tts::NoreaVoiceConfig();
    if (!tts::MbrolaLoaded())
        return "Biblioteca de s\xEDntese n\xE3o carregada: " + std::string(tts::kMbrolaLibrary);
    std::string database = tts::ResolveDatabasePath(c.database);
    if (!plat::FileExists(database)) return NotFound(database);
    for (const std::string* file :
         {&c.rules, &c.exceptions, &c.abbreviations, &c.prosody, &c.diphones}) {
        if (!plat::FileExists(*file)) return NotFound(*file);
    }
    std::string error, file;
    tts::FrontEndFiles files{c.rules, c.exceptions, c.abbreviations, c.prosody, c.diphones};
    if (!tts::LoadFrontEnd(files, error, &file) && !file.empty())
        return error + ": " + plat::ResolvePath(file);
    return tts::NoreaErrorText() + " (" + plat::ResolvePath(database) + ")";
}

int LevelFor(int rate) {
    const double wpm = WordsPerMinute(rate);
    int level = 1;
    while (level < 5 && kDiphoneLevelWpm[level - 1] < wpm) ++level;
    return level;
}

// What the vowels are held for, beyond the level's own pace, to come down to the rate's.
double DiphoneStretch(int rate) {
    return std::max(1.0, kDiphoneLevelWpm[LevelFor(rate) - 1] / WordsPerMinute(rate));
}

bool StartDiphoneLevel(int level, std::string& problem) {
    ApplySpeechSettings(level);
    if (StartDiphoneSynth() != 0) {
        problem = DiphoneStartProblem();
        if (problem.empty()) problem = "Banco de dados de voz: " + DiphoneDatabaseName();
        Voices().diphoneLevel = 0;
        return false;
    }
    Voices().diphoneLevel = level;
    return true;
}

double Gain(const Prosody& p) {
    return std::clamp(p.volume + 100, 0, 200) / 200.0;
}

std::int16_t Scaled(int sample, double gain) {
    return static_cast<std::int16_t>(std::clamp(static_cast<int>(sample * gain), -32768, 32767));
}

// ---- the natural voice ----

bool SpeakNatural(const std::string& text, const Prosody& p, const SampleSink& sink) {
    const double duration = kNaturalWpmAtOne / WordsPerMinute(p.rate) * p.stretch;
    tts::SetNoreaFactors(duration, std::pow(2.0, std::clamp(p.pitch, -100, 100) / 200.0));
    const double gain = Gain(p);
    std::vector<std::int16_t>& out = Voices().samples;
    bool wanted = true;
    tts::SynthesizeNorea(text, [&](std::uint8_t* image, std::size_t bytes) {
        const std::size_t count = (bytes - tts::kWaveHeaderBytes) / 2;
        const std::uint8_t* at = image + tts::kWaveHeaderBytes;
        out.resize(count);
        for (std::size_t i = 0; i < count; ++i)
            out[i] = Scaled(static_cast<std::int16_t>(at[2 * i] | (at[2 * i + 1] << 8)), gain);
        wanted = sink(out.data(), count);
        return wanted;
    });
    return wanted;
}

// ---- the diphone voice ----

// The samples assembled so far, handed on and emptied.
bool HandOnDiphoneSamples(double gain, const SampleSink& sink) {
    std::span<const std::uint8_t> pending = PendingSpeechSamples();
    if (pending.empty()) return true;
    std::vector<std::int16_t>& out = Voices().samples;
    out.resize(pending.size());
    for (std::size_t i = 0; i < pending.size(); ++i)
        out[i] = Scaled((static_cast<int>(pending[i]) - 128) * 256, gain);
    ClearSpeechBuffer();
    return sink(out.data(), out.size());
}

// SpeakPhonemes' reading of a phoneme string, each unit handed on as soon as it is assembled
// instead of the whole buffer played through the wave output.
bool SayPhonemes(const std::string& phonemes, double gain, double stretch, const SampleSink& sink) {
    DiphoneSynth& s = Synth();
    ClearSpeechBuffer();
    s.stressed = false;
    std::size_t cursor = 0;
    while (cursor < phonemes.size()) {
        const PhonemeToken token = NextPhonemeToken(phonemes, cursor);
        if (token.pause) {
            AppendSilence(token.pauseSamples);
        } else {
            SaySyllable(token.text, stretch);
        }
        if (cursor < phonemes.size() && phonemes[cursor - 1] != ' ') AppendSilence(s.wordGap);
        if (!HandOnDiphoneSamples(gain, sink)) return false;
    }
    return true;
}

bool DiphonePause(int ms, double gain, const SampleSink& sink) {
    AppendSilence(ms * kDiphoneRate / 1000);
    return HandOnDiphoneSamples(gain, sink);
}

int PauseAfter(char sign) {
    const SpeechState& s = SpeechSettings();
    if (sign == '.' || sign == '!' || sign == '?') return s.PeriodPause;
    if (sign == ':' || sign == ';') return s.ColonPause;
    return s.CommaPause;
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Digits the natural reading left as they were: the number in words, or the digits one by one
// when the run is too long to be a number anyone says.
std::string DigitsSaid(std::string_view digits) {
    if (digits.size() <= static_cast<std::size_t>(kLongestDigitRun)) {
        std::int64_t value = 0;
        for (char c : digits) value = value * 10 + (c - '0');
        return " " + ptbr::CardinalText(value) + " ";
    }
    std::string out;
    for (char c : digits) out += " " + ptbr::CardinalText(c - '0');
    return out + " ";
}

// The text as the letter-to-sound rules take it: words and blanks, the numbers in words; the
// signs of pauses kept for the caller.
std::string DiphoneWords(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        if (IsDigit(text[i])) {
            std::size_t end = i;
            while (end < text.size() && IsDigit(text[end])) ++end;
            out += DigitsSaid(text.substr(i, end - i));
            i = end;
        } else {
            out += text[i++];
        }
    }
    return out;
}

bool SpeakDiphone(const std::string& text, const Prosody& p, const SampleSink& sink) {
    const int level = LevelFor(p.rate);
    std::string problem;
    if (level != Voices().diphoneLevel && !StartDiphoneLevel(level, problem)) return true;
    const double gain = Gain(p);
    const double stretch = p.stretch * DiphoneStretch(p.rate);
    const std::string words = DiphoneWords(text);
    std::size_t from = 0;
    while (from < words.size()) {
        const std::size_t sign = words.find_first_of(kPauseSigns, from);
        std::size_t end = std::min(sign, words.size());
        if (end - from > kLongestRun) {
            // A run longer than the rules take is cut after its last blank that fits.
            const std::size_t blank = words.rfind(' ', from + kLongestRun - 1);
            end = blank != std::string::npos && blank > from ? blank + 1 : from + kLongestRun;
        }
        const std::string run = words.substr(from, end - from);
        if (!ptbr::Trim(run).empty() && !SayPhonemes(TextToPhonemes(run), gain, stretch, sink))
            return false;
        from = end;
        if (end == sign) {
            if (!DiphonePause(PauseAfter(words[sign]), gain, sink)) return false;
            from = sign + 1;
        }
    }
    return true;
}

}  // namespace

// Evenly in the ratio: each step of the rate makes the speech the same fraction faster, so
// that a step is heard alike at either end (a step of words a minute is not: 130 to 131.6 is
// a change 450 to 451.6 is not). Rate 0 is 242 words a minute.
double WordsPerMinute(int rate) {
    const double r = std::clamp(rate, -100, 100);
    return kSlowestWpm * std::pow(kFastestWpm / kSlowestWpm, (r + 100) / 200);
}

VoicesStarted StartVoices() {
    VoicesStarted started;
    ModuleVoices& v = Voices();
    // The module reads each text naturally itself, before it names the signs; the engine's own
    // switch would read it a second time.
    ptbr::NaturalReadingModule().frontEnd = false;
    const tts::KmTolmekConfig& c = tts::NoreaVoiceConfig();
    v.natural =
        tts::StartNorea(c.database, c.rules, c.exceptions, c.abbreviations, c.prosody, c.diphones);
    if (!v.natural) started.naturalProblem = NaturalProblem();
    v.diphone = StartDiphoneLevel(LevelFor(0), started.diphoneProblem);
    started.natural = v.natural;
    started.diphone = v.diphone;
    return started;
}

void CloseVoices() {
    ModuleVoices& v = Voices();
    if (v.natural) tts::CloseNorea();
    if (v.diphone) CloseDiphoneSynth();
    v.natural = v.diphone = false;
    v.diphoneLevel = 0;
}

bool VoiceReady(VoiceId voice) {
    return voice == VoiceId::Natural ? Voices().natural : Voices().diphone;
}

int VoiceSampleRate(VoiceId voice) {
    return voice == VoiceId::Natural ? kNaturalRate : kDiphoneRate;
}

std::string ReadFor(VoiceId voice, const std::string& text) {
    return ptbr::ReadNaturally(text, voice == VoiceId::Natural ? ptbr::NaturalReader::FrontEnd
                                                               : ptbr::NaturalReader::Splitter);
}

bool SpeakWithVoice(VoiceId voice, const std::string& text, const Prosody& prosody,
                    const SampleSink& sink) {
    if (!VoiceReady(voice) || ptbr::Trim(text).empty()) return true;
    return voice == VoiceId::Natural ? SpeakNatural(text, prosody, sink)
                                     : SpeakDiphone(text, prosody, sink);
}

}  // namespace spd
