// The diphone synthesizer: its database, SpeechBuffer and the reading of phoneme strings.
#include "tradutor/diphone.h"

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "crt/crt.h"
#include "platform/os/files.h"
#include "platform/os/messages.h"
#include "platform/os/process.h"
#include "platform/os/profile.h"
#include "speech/speech.h"
#include "speech/startup.h"
#include "speech/wave.h"
#include "tradutor/diphone_state.h"
#include "tradutor/rules.h"
#include "tradutor/rules_tables.h"

// Never destroyed: the end-of-program hook closes the synthesizer after main has returned, when
// static objects may already be gone.
DiphoneSynth& Synth() {
    static DiphoneSynth* synth = new DiphoneSynth;
    return *synth;
}

namespace {

constexpr std::size_t kDatabaseNameWidth = 8;
constexpr int kSampleRate = 11025;
// Punctuation pauses in samples; the speed settings do not reach them.
constexpr int kCommaPause = 4000;
constexpr int kFullStopPause = 8000;
constexpr int kColonPause = 8000;
constexpr int kSemicolonPause = 6000;
// The characters with a recording of their own, "_32.wav" to "_255.wav".
constexpr int kFirstCharacterRecording = 32;
constexpr int kLastCharacterRecording = 255;

bool IsFolder(const std::string& folder) {
    std::error_code error;
    return std::filesystem::is_directory(plat::ResolvePath(folder), error);
}

std::string WithBackslash(std::string folder) {
    if (folder.empty() || (folder.back() != '\\' && folder.back() != '/')) folder += '\\';
    return folder;
}

std::string ReadFolderSetting(const char* key, const char* fallback) {
    // A folder is never cut: an installation under a deep folder must still be found.
    return plat::GetProfileString("TRADUTOR", key, fallback, plat::kPathCapacity, "KELMAR.INI");
}

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::FILE* file = plat::OpenFile(path, "rb");
    if (!file) return false;
    std::uint8_t chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    std::fclose(file);
    return true;
}

// Notes what is wrong with which file or folder, for the user; false.
bool Refuse(const char* what, const std::string& path) {
    Synth().startProblem = std::string(what) + ": " + plat::ResolvePath(path);
    return false;
}

// Every unit of the index lies inside the samples file, and the names are in the
// order the lookup's binary search needs. A damaged or foreign index fails here instead of
// speaking noise read from arbitrary places of the samples file.
bool DiphoneIndexFits(const std::vector<DiphoneIndexEntry>& index, long long dataSize) {
    if (index.empty()) return false;
    for (std::size_t i = 0; i < index.size(); ++i) {
        const DiphoneIndexEntry& e = index[i];
        if (e.dataOffset < 0) return false;
        if (static_cast<long long>(e.dataOffset) + e.sampleCount > dataSize) return false;
        if (i > 0 && e.name() < index[i - 1].name()) return false;
    }
    return true;
}

// A recording the console can play: a wave file of 8- or 16-bit samples, one or two channels,
// with samples in its data chunk.
bool PlayableRecording(const std::string& path) {
    std::FILE* file = plat::OpenFile(path, "rb");
    if (!file) return false;
    WaveFileHead head;
    std::uint8_t first = 0;
    bool playable = ReadWaveFileHead(file, head) && (head.bits == 8 || head.bits == 16) &&
                    (head.channels == 1 || head.channels == 2) && head.rate > 0 &&
                    head.dataSize > 0 && std::fread(&first, 1, 1, file) == 1;
    std::fclose(file);
    return playable;
}

// Every character is said from its recording in this folder: a folder without one playable
// character recording (empty, or filled with something else) would leave the console silent.
bool AnyCharacterRecording(const std::string& folder) {
    for (int code = kFirstCharacterRecording; code <= kLastCharacterRecording; ++code) {
        if (PlayableRecording(folder + "_" + std::to_string(code) + ".wav")) return true;
    }
    return false;
}

bool OpenDiphoneDatabase() {
    DiphoneSynth& s = Synth();
    s.lettersFolder = s.levelLettersFolder.empty()
                          ? ReadFolderSetting("dirLetras", "c:\\tarvel\\som\\letras")
                          : s.levelLettersFolder;
    if (!IsFolder(s.lettersFolder)) return Refuse("Pasta n\xE3o encontrada", s.lettersFolder);
    s.lettersFolder = WithBackslash(s.lettersFolder);
    if (!AnyCharacterRecording(s.lettersFolder)) {
        return Refuse("Nenhuma grava\xE7\xE3o utiliz\xE1vel na pasta", s.lettersFolder);
    }
    s.diphoneFolder = ReadFolderSetting("DIRDIFONES", "c:\\tarvel\\som\\difones");
    if (!IsFolder(s.diphoneFolder)) return Refuse("Pasta n\xE3o encontrada", s.diphoneFolder);
    s.diphoneFolder = WithBackslash(s.diphoneFolder);

    const std::string base = s.diphoneFolder + s.databaseName.substr(0, kDatabaseNameWidth);
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(base + ".IND", bytes)) {
        return Refuse("Arquivo n\xE3o encontrado", base + ".IND");
    }
    const long long dataSize = plat::FileSize(base + ".DIF");
    if (dataSize < 0) return Refuse("Arquivo n\xE3o encontrado", base + ".DIF");
    if (dataSize == 0) return Refuse("Arquivo vazio", base + ".DIF");
    s.index = ParseDiphoneIndex(bytes.data(), bytes.size());
    if (s.index.empty()) return Refuse("Arquivo vazio", base + ".IND");
    if (!DiphoneIndexFits(s.index, dataSize)) return Refuse("Arquivo danificado", base + ".IND");
    s.data = plat::OpenFile(base + ".DIF", "rb");
    return s.data != nullptr || Refuse("Arquivo ileg\xEDvel", base + ".DIF");
}

bool AnySoundRule() {
    for (const auto& list : RuleTables().lists)
        if (!list.empty()) return true;
    return false;
}

// The rules and exceptions; a rule file without a single rule would leave every word silent.
bool LoadDiphoneRules(const std::string& folder) {
    if (!LoadSoundRules(folder + "regras.rgr")) {
        return Refuse("Arquivo n\xE3o encontrado", folder + "regras.rgr");
    }
    if (!AnySoundRule()) return Refuse("Nenhuma regra no arquivo", folder + "regras.rgr");
    if (!LoadWordExceptions(folder + "portug.exc")) {
        return Refuse("Arquivo n\xE3o encontrado", folder + "portug.exc");
    }
    return true;
}

bool KeyStoppedSpeech() {
    return WaveOutputSwitches().KeyStopsWave && KeyAvailable();
}

void WaitWhileSpeechBusy() {
    while (SpeechBusy()) {
        plat::WaitMessage();
        PumpMessages();
    }
}

void CloseAtExit(int) {
    CloseDiphoneSynth();
}

}  // namespace

std::vector<DiphoneIndexEntry> ParseDiphoneIndex(const std::uint8_t* bytes, std::size_t size) {
    std::vector<DiphoneIndexEntry> index(size / kDiphoneIndexRecordSize);
    for (std::size_t i = 0; i < index.size(); ++i) {
        const std::uint8_t* r = bytes + i * kDiphoneIndexRecordSize;
        DiphoneIndexEntry& e = index[i];
        e.nameLength = r[0];
        std::memcpy(e.unitName, r + 1, 8);
        e.sampleCount = static_cast<std::uint16_t>(r[9] | (r[10] << 8));
        e.dataOffset = static_cast<std::int32_t>(
            static_cast<std::uint32_t>(r[11]) | (static_cast<std::uint32_t>(r[12]) << 8) |
            (static_cast<std::uint32_t>(r[13]) << 16) | (static_cast<std::uint32_t>(r[14]) << 24));
    }
    return index;
}

const DiphoneIndexEntry* FindDiphoneUnit(const std::vector<DiphoneIndexEntry>& index,
                                         std::string_view upperName) {
    auto it = std::lower_bound(
        index.begin(), index.end(), upperName,
        [](const DiphoneIndexEntry& e, std::string_view name) { return e.name() < name; });
    return (it != index.end() && it->name() == upperName) ? &*it : nullptr;
}

std::string& DiphoneDatabaseName() {
    return Synth().databaseName;
}
const std::string& LettersFolder() {
    return Synth().lettersFolder;
}
std::string& LevelLettersFolder() {
    return Synth().levelLettersFolder;
}

void SetDiphoneTiming(int cut, int leastKept, int wordGap) {
    DiphoneSynth& s = Synth();
    s.unitCut = cut;
    s.leastKept = leastKept;
    s.wordGap = wordGap;
}

const std::string& DiphoneStartProblem() {
    return Synth().startProblem;
}

int StartDiphoneSynth() {
    CloseDiphoneSynth();
    Synth().startProblem.clear();
    if (!OpenDiphoneDatabase()) return 1;
    if (!LoadDiphoneRules(Synth().diphoneFolder)) return 2;
    DiphoneSynth& s = Synth();
    s.buffer = std::make_unique<std::uint8_t[]>(kSpeechBufferSize);
    s.fill = kWaveHeaderSize;
    return 0;
}

void CloseDiphoneSynth() {
    DiphoneSynth& s = Synth();
    s.buffer.reset();
    s.fill = kWaveHeaderSize;
    FreeSoundRules();
    if (s.data) std::fclose(s.data);
    s.data = nullptr;
    s.index.clear();
    s.index.shrink_to_fit();
}

std::span<const std::uint8_t> PendingSpeechSamples() {
    const DiphoneSynth& s = Synth();
    if (!s.buffer) return {};
    return {s.buffer.get() + kWaveHeaderSize, s.fill - kWaveHeaderSize};
}

void ClearSpeechBuffer() {
    Synth().fill = kWaveHeaderSize;
    Synth().stoppedByKey = false;
}

void FlushSpeechBuffer() {
    DiphoneSynth& s = Synth();
    if (!s.buffer || s.fill <= kWaveHeaderSize) return;
    BuildWaveHeader(s.buffer.get(), static_cast<std::uint32_t>(s.fill - kWaveHeaderSize),
                    kSampleRate, 8, 1);
    PlayWaveAndWait(s.buffer.get(), s.fill);
    s.fill = kWaveHeaderSize;
}

void EnsureBufferRoom(std::size_t samples) {
    DiphoneSynth& s = Synth();
    if (s.fill + samples < kSpeechBufferSize) return;
    FlushSpeechBuffer();
    WaitWhileSpeechBusy();
    if (KeyStoppedSpeech()) s.stoppedByKey = true;
}

PhonemeToken NextPhonemeToken(std::string_view phonemes, std::size_t& cursor) {
    constexpr std::size_t kTokenWidth = 40;
    // A "/" is only a separator inside short tokens; after 9 characters it ends the token.
    constexpr std::size_t kSlashEndsTokenAt = 9;
    PhonemeToken token;
    auto add = [&token](char c) {
        if (token.text.size() < kTokenWidth) token.text.push_back(c);
    };
    if (cursor < phonemes.size() && phonemes[cursor] == '[') {
        Synth().stressed = false;
        ++cursor;
    }
    while (cursor < phonemes.size()) {
        const char c = phonemes[cursor++];
        if (c == ' ' || c == ']') break;
        if (c == '/') {
            if (token.text.size() >= kSlashEndsTokenAt) break;
            continue;
        }
        add(c);
        if (c == '_' && cursor < phonemes.size()) add(phonemes[cursor++]);
    }
    const std::string& t = token.text;
    if (t.size() == 2 && t[0] == '_') {
        switch (t[1]) {
            case ',':
                token.pauseSamples = kCommaPause;
                break;
            case '.':
                token.pauseSamples = kFullStopPause;
                break;
            case ':':
                token.pauseSamples = kColonPause;
                break;
            case ';':
                token.pauseSamples = kSemicolonPause;
                break;
            default:
                break;
        }
        token.pause = token.pauseSamples > 0;
    }
    return token;
}

// mode 0 (the only one the speech services use) turns the pause tokens into pauses; any other
// value has them said as their character recordings, like any "_" token.
void SpeakPhonemes(const std::string& phonemes, int mode) {
    DiphoneSynth& s = Synth();
    if (!s.buffer) return;
    s.fill = kWaveHeaderSize;
    s.stressed = false;
    s.stoppedByKey = false;
    std::size_t cursor = 0;
    while (cursor < phonemes.size() && !s.stoppedByKey) {
        const PhonemeToken token = NextPhonemeToken(phonemes, cursor);
        if (token.pause && mode == 0) {
            AppendSilence(token.pauseSamples);
        } else {
            SaySyllable(token.text, 1.0);
        }
        // The terminator of a word is "]" (or a "/" after a long token); a space only separates
        // syllables. No gap follows the last word.
        if (cursor < phonemes.size() && phonemes[cursor - 1] != ' ') AppendSilence(s.wordGap);
    }
    if (s.stoppedByKey) {
        s.fill = kWaveHeaderSize;
    } else {
        FlushSpeechBuffer();
    }
}

void StartKmTradutUnit() {
    // The default timing goes through the speech settings, which also turn off the wave
    // output's rapid and cut playback.
    SetSynthesisParameters(400, 0, 100, false, false);
    plat::AddExitHook(CloseAtExit);
}
