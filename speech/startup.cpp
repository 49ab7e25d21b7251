// Speech start-up: the speed-dependent settings, the diphone synthesizer (always started: its
// letters folder serves the character sounds and numbers), the prompt folders and, when the
// configuration asks for it, the external voice engine.
#include "speech/startup.h"

#include <climits>
#include <iostream>
#include <istream>
#include <ostream>

#include "crt/crt.h"
#include "platform/os/cp1252.h"
#include "platform/os/messages.h"
#include "platform/os/process.h"
#include "platform/os/profile.h"
#include "platform/os/screen_readers.h"
#include "platform/os/visible_text.h"
#include "speech/config.h"
#include "speech/extensions.h"
#include "speech/speech.h"
#include "speech/wave.h"
#include "tradutor/diphone.h"
#include "tradutor/voice_engine.h"

namespace {

constexpr int kDefaultLevel = 3;
constexpr int kStartFailedStatus = 1;
constexpr std::size_t kDatabaseNameLength = 8;
constexpr std::size_t kLetterFolderCapacity = plat::kPathCapacity;
constexpr const char* kLetterFolderDefault = "c:\\tarvel\\som\\letras\\";
constexpr int kEngineKindSapi4 = 4;
constexpr int kEngineKindNorea = 3;
constexpr int kEngineKindSapi5 = 5;
constexpr int kEngineKindSapi54 = 54;
constexpr int kHighestEngineSpeed = 10;  // above it, only the SAPI 4 voice gets the speed

int ToInt(long value) {
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::string Setting(const std::string& section, const std::string& key) {
    return ReadConfigValue(section, key);
}

// The number as it comes, also the digits before a bad character.
int IntegerAsItComes(const std::string& section, const std::string& key) {
    return ToInt(ConfigInteger(Setting(section, key)).value);
}

const SpeechSettingRange* RangeOf(const std::string& key) {
    for (const SpeechSettingRange& r : kSpeechSettingRanges)
        if (key == r.key) return &r;
    return nullptr;
}

// The timing keys of the level, read as the settings say and held to their documented range;
// a number too big for any number is out of range, not a bad value.
int Timing(const std::string& key, int level, int fallback) {
    const std::string name = key + std::to_string(level);
    const std::string text = Setting("SINTETIZADOR", name);
    const ConfigNumber n = ConfigInteger(text);
    if (fallback >= 0 && !n.valid && n.overflow == 0) return fallback;
    const SpeechSettingRange* r = RangeOf(key);
    if (!r) return ToInt(n.value);
    return static_cast<int>(
        HeldSetting("SINTETIZADOR", name, text, n, {r->least, r->most, r->unit}));
}

void EndWithBackslash(std::string& folder) {
    if (!folder.empty() && folder.back() != '\\') folder += '\\';
}

// The two lines every program of the family shows, then what is wrong with which file, also on
// standard error: a console nobody sees (a program started from a shell) must not fail
// silently. The program then ends with a failure status, never as if it had done its work.
[[noreturn]] void ReportStartFailure(int code) {
    const std::string problem = DiphoneStartProblem();
    ConsoleOutput() << "Erro de inicializa\xE7\xE3o: " << code << "\n";
    ConsoleOutput() << "Banco de dados de voz: " << DiphoneDatabaseName() << "\n";
    if (!problem.empty()) ConsoleOutput() << problem << "\n";
    ConsoleOutput().flush();
    std::cerr << "the voice could not start (" << code
              << "): " << plat::VisibleText(plat::Cp1252ToUtf8(problem)) << "\n";
    CloseDiphoneSynth();
    std::string line;
    std::getline(ConsoleInput(), line);
    plat::ExitProcess(kStartFailedStatus);
}

// The speed and pitch of [SERVFALA] as each external voice documents them: the engine's
// duration and pitch factors (type 3), the SAPI 5 rate (5 and 54), words per minute and the
// pitch of the SAPI 4 voice (any other type; 0 leaves the voice's own). A value outside them
// would make an utterance of hours or wrap round to the fastest rate.
struct VoiceRanges {
    SettingRange speed;
    SettingRange pitch;
};

VoiceRanges VoiceRangesOf(int kind) {
    if (kind == kEngineKindNorea) return {{0, kHighestEngineSpeed, ""}, {-11, 11, ""}};
    if (kind == kEngineKindSapi5 || kind == kEngineKindSapi54)
        return {{-kHighestEngineSpeed, kHighestEngineSpeed, ""}, {INT_MIN, INT_MAX, ""}};
    return {{0, 450, "words per minute"}, {0, 100, ""}};
}

int HeldVoiceSetting(const std::string& key, const SettingRange& range) {
    const std::string text = Setting("SERVFALA", key);
    return static_cast<int>(HeldSetting("SERVFALA", key, text, ConfigInteger(text), range));
}

// Above 10 the engines other than the SAPI 4 voice take their own speed.
int EngineSpeed(int kind) {
    const std::string text = Setting("SERVFALA", "VELOCIDADE");
    const ConfigNumber n = ConfigInteger(text);
    const bool above = n.overflow > 0 || (n.overflow == 0 && n.value > kHighestEngineSpeed);
    if (kind == kEngineKindSapi4 || !above)
        return HeldVoiceSetting("VELOCIDADE", VoiceRangesOf(kind).speed);
    std::cerr << "KELMAR.INI: [SERVFALA] VELOCIDADE=" << text << " is above " << kHighestEngineSpeed
              << "; the voice's own speed is used\n";
    return 0;
}

// The external voice did not start: the diphone voice speaks, and the user is told which voice
// failed and why, on the console, aloud and on standard error; once, not at every restart of
// the speech (a change of speed starts it again).
void ReportVoiceFallback(SpeechState& s, int kind) {
    const std::string problem = VoiceEngineStartProblem();
    if (problem == s.VoiceProblemSaid) return;
    s.VoiceProblemSaid = problem;
    const std::string head = "A voz externa n\xE3o come\xE7ou; fala a voz de difones.";
    ConsoleOutput() << head << "\n"
                    << "TIPOSAPI=" << kind << ", " << problem << "\n";
    ConsoleOutput().flush();
    std::cerr << "the external voice (TIPOSAPI=" << kind
              << ") could not start, the diphone voice speaks instead: "
              << plat::Cp1252ToUtf8(problem) << "\n";
    SpeakText(head);
}

void StartExternalVoice(SpeechState& s) {
    int voice = IntegerAsItComes("SERVFALA", "VOZ");
    int kind = IntegerAsItComes("SERVFALA", "TIPOSAPI");
    int speed = EngineSpeed(kind);
    int pitch = HeldVoiceSetting("TOM", VoiceRangesOf(kind).pitch);
    s.VoiceEngineActive = StartVoiceEngine(voice, speed, pitch, kind);
    s.VoiceEngineKind = kind;
    if (!s.VoiceEngineActive) ReportVoiceFallback(s, kind);
}

// A screen reader reading our terminal takes turns with us unless [LEITORDETELA] REVEZAR says
// no: two voices at once understand nothing.
void TakeTurnsWithScreenReader() {
    const std::string text = Setting("LEITORDETELA", "REVEZAR");
    plat::TakeTurnsWithScreenReaders(text.empty() || ConfigSwitch(text));
}

}  // namespace

void SetSynthesisParameters(int cut, int leastKept, int wordGap, bool cutPlayback,
                            bool rapidPlayback) {
    SetDiphoneTiming(cut, leastKept, wordGap);
    WaveSwitches& sw = WaveOutputSwitches();
    sw.CutPlayback = cutPlayback;
    sw.RapidPlayback = rapidPlayback;
}

void ApplySpeechSettings(int level) {
    const std::string d = std::to_string(level);
    const char* synth = "SINTETIZADOR";
    DiphoneDatabaseName() = Setting(synth, "DIFONES" + d).substr(0, kDatabaseNameLength);
    // A level may have recordings of its own: the fastest says characters and numbers faster
    // too, or the names of the punctuation would hold its pace back.
    LevelLettersFolder() =
        plat::GetProfileString(synth, "DIRLETRAS" + d, "", kLetterFolderCapacity, "KELMAR.INI");
    constexpr int kAsItComes = -1;
    SetSynthesisParameters(Timing("CORTEFON", level, kAsItComes), Timing("SOBRAFON", level, 0),
                           Timing("INTERPAL", level, 0),
                           ConfigSwitch(Setting(synth, "CORTAFALA" + d)),
                           ConfigSwitch(Setting(synth, "RAPIDINHO" + d)));
    SpeechState& s = SpeechSettings();
    s.PeriodPause = Timing("PAUSAPONTO", level, 250);
    s.CommaPause = Timing("PAUSAVIRG", level, 150);
    s.ColonPause = Timing("PAUSADOISPONTOS", level, 200);
}

void StartSpeech(int level, const std::string& promptFolder) {
    if (level < 1) level = IntegerAsItComes("TRADUTOR", "VELOCIDADE");
    if (level < 1 || level > 5) level = kDefaultLevel;
    TakeTurnsWithScreenReader();  // first: a screen reader still speaking is cut sooner
    ApplySpeechSettings(level);
    TellSpeechStarted();
    int started = StartDiphoneSynth();
    if (started != 0) ReportStartFailure(started);

    SpeechState& s = SpeechSettings();
    s.PromptFolder = promptFolder;
    EndWithBackslash(s.PromptFolder);
    // Read from the Windows folder's copy of the file only, like the synthesizer's own folders.
    s.LetterPromptFolder =
        LevelLettersFolder().empty()
            ? plat::GetProfileString("TRADUTOR", "DIRLETRAS", kLetterFolderDefault,
                                     kLetterFolderCapacity, "KELMAR.INI")
            : LevelLettersFolder();
    EndWithBackslash(s.LetterPromptFolder);
    s.VoiceEngineActive = false;
    if (ConfigSwitch(Setting("TRADUTOR", "SAPI"))) StartExternalVoice(s);
    SetNoticeSpeaker(SpeakText);  // the console's notices are said as any text is
}

void FinishSpeech() {
    SetNoticeSpeaker(nullptr);
    while (SpeechBusy()) plat::WaitMessage();
    StopSpeech();
    SpeechState& s = SpeechSettings();
    if (s.VoiceEngineActive) {
        CloseVoiceEngine();
        s.VoiceEngineActive = false;
    }
    CloseDiphoneSynth();
}
