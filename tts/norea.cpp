#include "tts/norea.h"

#include <algorithm>
#include <cstring>

#include "speech/wave.h"
#include "tts/ansi_text.h"
#include "tts/exceptions.h"
#include "tts/letter_rules.h"
#include "tts/mbrola.h"
#include "tts/normalise.h"
#include "tts/prosody.h"

namespace tts {

namespace {

constexpr std::size_t kMaxErrorText = 255;
constexpr int kRate = 16000;

NoreaEngine& Engine() {
    static NoreaEngine engine;
    return engine;
}

void SetError(const std::string& text) {
    Engine().errorText = text.substr(0, kMaxErrorText);
}

void PutU32(std::uint8_t* at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) at[i] = static_cast<std::uint8_t>(v >> (8 * i));
}

void PutU16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

std::string Or(const std::string& given, const char* fallback) {
    return given.empty() ? fallback : given;
}

bool StartSynthesizer(const std::string& database) {
    if (!LoadMbrola()) return false;
    if (Mbrola().init_MBR(ResolveDatabasePath(Or(database, kDefaultDatabase)).c_str()) < 0) {
        UnloadMbrola();
        return false;
    }
    Mbrola().setNoError_MBR(1);
    return true;
}

// Hands the filled part of the wave image to the wave output and empties it.
void PlayPiece(std::size_t fill) {
    NoreaEngine& e = Engine();
    MakeWaveHeader(e.image, static_cast<std::uint32_t>(fill), 1, kRate, 16);
    PlayWaveBuffer(e.image, kWaveHeaderBytes + fill);
}

// Moves what the synthesizer has ready into the wave image, playing each piece as the next
// read would bring it to half a second.
void TakeSamples(std::size_t& fill, bool& ok) {
    NoreaEngine& e = Engine();
    for (;;) {
        int got = Mbrola().read_MBR(e.samples, static_cast<int>(kNoreaReadSamples));
        if (got < 0 && Mbrola().lastError_MBR() != 0) {
            Mbrola().reset_MBR();
            ok = false;
        }
        if (got <= 0) return;
        std::size_t n = 2 * std::min<std::size_t>(static_cast<std::size_t>(got), kNoreaReadSamples);
        // A piece already started is played first, so the image never overflows.
        if (fill > 0 && fill + n >= kNoreaPieceBytes) {
            PlayPiece(fill);
            fill = 0;
        }
        std::memcpy(e.image + kWaveHeaderBytes + fill, e.samples, n);
        fill += n;
    }
}

void WriteLine(const std::string& line, bool& ok) {
    std::string withEnd = line + "\r\n";
    Mbrola().write_MBR(withEnd.c_str());
    if (Mbrola().lastError_MBR() != 0) {
        Mbrola().reset_MBR();
        ok = false;
    }
}

TextLines PhonemeLinesOf(const std::string& text) {
    TextLines patterns;
    {
        TextLines tokens = Tokenise(NormaliseText(text));
        patterns = ApplyProsodyPatterns(tokens, true);
    }
    TextLines phonemes = TranscribeTokens(patterns);
    patterns.clear();
    NoreaEngine& e = Engine();
    return ComputeProsody(phonemes, e.pitchFactor, e.durationFactor);
}

bool SoundLines(const TextLines& lines) {
    bool ok = true;
    std::size_t fill = 0;
    Mbrola().reset_MBR();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        bool last = i + 1 == lines.size();
        if (lines[i].empty() && !last) continue;
        WriteLine(lines[i], ok);
        if (last) Mbrola().flush_MBR();
        TakeSamples(fill, ok);
    }
    if (fill > 0) {
        if (fill < kNoreaShortestPiece) {
            std::memset(Engine().image + kWaveHeaderBytes + fill, 0, kNoreaShortestPiece - fill);
            fill = kNoreaShortestPiece;
        }
        PlayPiece(fill);
    }
    return ok;
}

}  // namespace

void MakeWaveHeader(std::uint8_t* h, std::uint32_t dataBytes, int channels, int rate, int bits) {
    std::uint32_t align = static_cast<std::uint32_t>(channels * bits / 8);
    std::memcpy(h, "RIFF", 4);
    PutU32(h + 4, dataBytes + 36);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    PutU32(h + 16, 16);
    PutU16(h + 20, 1);
    PutU16(h + 22, static_cast<std::uint32_t>(channels));
    PutU32(h + 24, static_cast<std::uint32_t>(rate));
    PutU32(h + 28, static_cast<std::uint32_t>(rate) * align);
    PutU16(h + 32, align);
    PutU16(h + 34, static_cast<std::uint32_t>(bits));
    std::memcpy(h + 36, "data", 4);
    PutU32(h + 40, dataBytes);
}

bool StartNorea(const std::string& database, const std::string& rules,
                const std::string& exceptions, const std::string& abbreviations,
                const std::string& prosody, const std::string& diphones) {
    if (!StartSynthesizer(database)) return false;
    ReleaseRules();
    ReleaseDiphoneList();
    if (!LoadLexicon(Or(rules, "portug.nrl"), Or(exceptions, "portug.exc"))) {
        SetError("Erro na base de dados de portugu\xEAs");
        return false;
    }
    if (!LoadAbbreviations(Or(abbreviations, "portug.abr"))) {
        SetError("Erro no arquivo de abreviaturas");
        return false;
    }
    if (!LoadProsody(Or(prosody, "portug.pro")) || !LoadDiphoneList(Or(diphones, "portug.dfn"))) {
        SetError(
            "Erro no arquivo de pros\xF3"
            "dia");
        return false;
    }
    return true;
}

void SetNoreaFactors(double durationFactor, double pitchFactor) {
    Engine().durationFactor = durationFactor;
    Engine().pitchFactor = pitchFactor;
}

bool SpeakNorea(const std::string& text) {
    if (Trim(text).empty()) return true;
    if (!MbrolaLoaded()) return false;
    TextLines lines = PhonemeLinesOf(text);
    WaveSwitches& switches = WaveOutputSwitches();
    WaveSwitches saved = switches;
    switches.RapidPlayback = false;
    switches.CutPlayback = false;
    bool ok = SoundLines(lines);
    switches.RapidPlayback = saved.RapidPlayback;
    switches.CutPlayback = saved.CutPlayback;
    return ok;
}

void StopNorea() {
    StopWave();
}

bool NoreaBusy() {
    return WavePlaying();
}

void CloseNorea() {
    ReleaseRules();
    ReleaseDiphoneList();
    if (MbrolaLoaded()) Mbrola().close_MBR();
    UnloadMbrola();
}

const std::string& NoreaErrorText() {
    return Engine().errorText;
}

const NoreaEngine& Norea() {
    return Engine();
}

}  // namespace tts
