#include "tts/norea.h"

#include <algorithm>
#include <cstring>

#include "crt/crt.h"
#include "speech/wave.h"
#include "text/ansi_text.h"
#include "tts/exceptions.h"
#include "tts/frontend.h"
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

void SetProblem(const std::string& text) {
    Engine().problem = text;
}

// The library's own account of its last failure.
std::string LibraryError() {
    char text[256] = {};
    Mbrola().lastErrorStr_MBR(text, sizeof text);
    return text;
}

bool StartSynthesizer(const std::string& database) {
    if (!LoadMbrola()) {
        SetProblem(plat::SharedLibraryFileName(kMbrolaLibrary) +
                   " cannot be loaded, or lacks an entry point");
        return false;
    }
    const std::string name = Or(database, kDefaultDatabase);
    const std::string path = ResolveDatabasePath(name);
    if (Mbrola().init_MBR(path.c_str()) < 0) {
        SetProblem("voice database " + name + ": " + LibraryError());
        UnloadMbrola();
        return false;
    }
    Mbrola().setNoError_MBR(1);
    return true;
}

// A data file failed: the text the engine keeps, and for the user the files it was reading.
bool DataFileFailed(const std::string& text, const std::string& files) {
    SetError(text);
    SetProblem(text + " (" + files + ")");
    return false;
}

// One utterance through the synthesizer: its lines written as the front end makes them, the
// samples gathered in the wave image and handed on a piece at a time, each piece played as the
// next read would bring it to half a second.
class Utterance {
public:
    explicit Utterance(const NoreaPieceSink& play) : play_(play) { Mbrola().reset_MBR(); }

    // An empty line is skipped unless it is the last; the others are written as they come.
    // False once the pieces are no longer wanted.
    bool Add(const std::string& line) {
        lastEmpty_ = line.empty();
        if (!lastEmpty_) Write(line);
        return !stopped_;
    }

    // The last line if it was empty, the flush, and a last piece padded to 256 bytes when
    // shorter.
    bool Finish() {
        if (!stopped_) {
            if (lastEmpty_) Write(std::string());
            Mbrola().flush_MBR();
            TakeSamples();
        }
        if (fill_ > 0 && !stopped_) {
            if (fill_ < kNoreaShortestPiece) {
                std::memset(Engine().image + kWaveHeaderBytes + fill_, 0,
                            kNoreaShortestPiece - fill_);
                fill_ = kNoreaShortestPiece;
            }
            Play();
        }
        return ok_;
    }

    // No more is wanted: what was made is dropped. Always false, for the caller to pass on.
    bool Stop() {
        stopped_ = true;
        return false;
    }

private:
    void Write(const std::string& line) {
        withEnd_.assign(line);
        withEnd_ += "\r\n";
        Mbrola().write_MBR(withEnd_.c_str());
        if (Mbrola().lastError_MBR() != 0) {
            Mbrola().reset_MBR();
            ok_ = false;
        }
        TakeSamples();
    }

    void TakeSamples() {
        NoreaEngine& e = Engine();
        while (!stopped_) {
            int got = Mbrola().read_MBR(e.samples, static_cast<int>(kNoreaReadSamples));
            if (got < 0 && Mbrola().lastError_MBR() != 0) {
                Mbrola().reset_MBR();
                ok_ = false;
            }
            if (got <= 0) return;
            std::size_t n =
                2 * std::min<std::size_t>(static_cast<std::size_t>(got), kNoreaReadSamples);
            // A piece already started is played first, so the image never overflows.
            if (fill_ > 0 && fill_ + n >= kNoreaPieceBytes) Play();
            std::memcpy(e.image + kWaveHeaderBytes + fill_, e.samples, n);
            fill_ += n;
        }
    }

    // Hands the filled part of the wave image on and empties it.
    void Play() {
        NoreaEngine& e = Engine();
        MakeWaveHeader(e.image, static_cast<std::uint32_t>(fill_), 1, kRate, 16);
        stopped_ = !play_(e.image, kWaveHeaderBytes + fill_);
        fill_ = 0;
    }

    const NoreaPieceSink& play_;
    std::string withEnd_;
    bool lastEmpty_ = false;
    std::size_t fill_ = 0;
    bool ok_ = true;
    bool stopped_ = false;
};

// A key that stops the wave output (it plays nothing more while the key waits) ends the
// utterance: the rest of the text is not made only to be thrown away, and the program hears the
// key at once, not after a long text's synthesis.
bool NoKeyStops() {
    return !(WaveOutputSwitches().KeyStopsWave && KeyAvailable());
}

bool PlayToWaveOutput(std::uint8_t* image, std::size_t bytes) {
    PlayWaveBuffer(image, bytes);
    return NoKeyStops();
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
    SetProblem("");
    if (!StartSynthesizer(database)) return false;
    ReleaseRules();
    ReleaseDiphoneList();
    const std::string rulesFile = Or(rules, "portug.nrl"),
                      exceptionsFile = Or(exceptions, "portug.exc");
    if (!LoadLexicon(rulesFile, exceptionsFile))
        return DataFileFailed("Erro na base de dados de portugu\xEAs",
                              rulesFile + ", " + exceptionsFile);
    const std::string abbreviationsFile = Or(abbreviations, "portug.abr");
    if (!LoadAbbreviations(abbreviationsFile))
        return DataFileFailed("Erro no arquivo de abreviaturas", abbreviationsFile);
    const std::string prosodyFile = Or(prosody, "portug.pro"),
                      diphonesFile = Or(diphones, "portug.dfn");
    if (!LoadProsody(prosodyFile) || !LoadDiphoneList(diphonesFile))
        return DataFileFailed(
            "Erro no arquivo de pros\xF3"
            "dia",
            prosodyFile + ", " + diphonesFile);
    return true;
}

void SetNoreaFactors(double durationFactor, double pitchFactor) {
    Engine().durationFactor = durationFactor;
    Engine().pitchFactor = pitchFactor;
}

bool SynthesizeNorea(const std::string& text, const NoreaPieceSink& play, const NoreaGoOn& goOn) {
    if (!MbrolaLoaded()) return false;
    Utterance utterance(play);
    NoreaEngine& e = Engine();
    StreamFrontEnd(text, e.pitchFactor, e.durationFactor, [&](const TextLines& batch) {
        for (const std::string& line : batch)
            if (!utterance.Add(line)) return false;
        if (goOn && !goOn()) return utterance.Stop();
        return true;
    });
    return utterance.Finish();
}

bool SpeakNorea(const std::string& text) {
    if (ptbr::Trim(text).empty()) return true;
    WaveSwitches& switches = WaveOutputSwitches();
    WaveSwitches saved = switches;
    switches.RapidPlayback = false;
    switches.CutPlayback = false;
    bool ok = SynthesizeNorea(text, PlayToWaveOutput, NoKeyStops);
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

const std::string& NoreaStartProblem() {
    return Engine().problem;
}

const NoreaEngine& Norea() {
    return Engine();
}

}  // namespace tts
