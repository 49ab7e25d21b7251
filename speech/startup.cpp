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
#include "speech/config.h"
#include "speech/speech.h"
#include "speech/speech_preferences.h"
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

int IntegerOr(const std::string& section, const std::string& key, int fallback) {
    ConfigNumber n = ConfigInteger(Setting(section, key));
    return n.valid ? ToInt(n.value) : fallback;
}

const SpeechSettingRange* RangeOf(const std::string& key) {
    for (const SpeechSettingRange& r : kSpeechSettingRanges)
        if (key == r.key) return &r;
    return nullptr;
}

// The timing keys of the level, read as the settings say and held to their documented range.
int Timing(const std::string& key, int level, int fallback) {
    const std::string name = key + std::to_string(level);
    int value = fallback < 0 ? IntegerAsItComes("SINTETIZADOR", name)
                             : IntegerOr("SINTETIZADOR", name, fallback);
    return WithinSpeechSettingRange(key, level, value);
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
    std::cerr << "the voice could not start (" << code << "): " << plat::Cp1252ToUtf8(problem)
              << "\n";
    CloseDiphoneSynth();
    std::string line;
    std::getline(ConsoleInput(), line);
    plat::ExitProcess(kStartFailedStatus);
}

void StartExternalVoice(SpeechState& s) {
    int voice = IntegerAsItComes("SERVFALA", "VOZ");
    int speed = IntegerAsItComes("SERVFALA", "VELOCIDADE");
    int pitch = IntegerAsItComes("SERVFALA", "TOM");
    int kind = IntegerAsItComes("SERVFALA", "TIPOSAPI");
    if (kind != kEngineKindSapi4 && speed > kHighestEngineSpeed) speed = 0;
    s.VoiceEngineActive = StartVoiceEngine(voice, speed, pitch, kind);
    s.VoiceEngineKind = kind;
}

}  // namespace

void SetSynthesisParameters(int cut, int leastKept, int wordGap, bool cutPlayback,
                            bool rapidPlayback) {
    SetDiphoneTiming(cut, leastKept, wordGap);
    WaveSwitches& sw = WaveOutputSwitches();
    sw.CutPlayback = cutPlayback;
    sw.RapidPlayback = rapidPlayback;
}

int WithinSpeechSettingRange(const std::string& key, int level, int value) {
    const SpeechSettingRange* range = RangeOf(key);
    if (!range || (value >= range->least && value <= range->most)) return value;
    int used = value < range->least ? range->least : range->most;
    std::cerr << "KELMAR.INI: [SINTETIZADOR] " << key << level << "=" << value
              << " is outside its range " << range->least << " to " << range->most << " "
              << range->unit << "; " << used << " is used\n";
    return used;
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
    ApplySpeechSettings(level);
    LoadSpeechPreferences();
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
}

void FinishSpeech() {
    while (SpeechBusy()) plat::WaitMessage();
    StopSpeech();
    SpeechState& s = SpeechSettings();
    if (s.VoiceEngineActive) {
        CloseVoiceEngine();
        s.VoiceEngineActive = false;
    }
    CloseDiphoneSynth();
}
