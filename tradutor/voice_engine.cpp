// The dispatch over the external voice engines (kmsapi): every call goes to the engine selected
// by the type given to the last StartVoiceEngine.
#include "tradutor/voice_engine.h"

#include "crt/crt.h"
#include "tradutor/sapi4_voice.h"
#include "tradutor/sapi5_voice.h"
#include "tts/kmtolmek.h"
#include "tts/norea.h"

namespace {

constexpr int kEngineNorea = 3;
constexpr int kEngineSapi5 = 5;
constexpr int kEngineSapi54 = 54;
constexpr int kEngineSapi4 = 4;

struct VoiceEngineOps {
    bool (*start)(int voice, int speed, int pitch);
    void (*close)();
    void (*speak)(const std::string& text);
    bool (*busy)(bool checkTextOnly);
    void (*stop)();
};

// Each engine of this build, or none when it is not part of it. An absent engine cannot start,
// so the speech services keep speaking with the diphone synthesizer, and it is never busy.
// The Portuguese TTS engine; its busy test has no text-only form.
const VoiceEngineOps* NoreaVoiceEngine() {
    static const VoiceEngineOps ops{
        tts::StartNoreaVoice, tts::CloseNoreaVoice, tts::SpeakNoreaVoice,
        [](bool) { return tts::NoreaVoiceBusy(); }, tts::StopNoreaVoice};
    return &ops;
}

// The two SAPI 5 voices are the same code over the state of their own unit.
template <Sapi5Unit& (*Unit)()>
const VoiceEngineOps* Sapi5Engine() {
    static const VoiceEngineOps ops{
        [](int voice, int speed, int pitch) {
            return StartSapi5Voice(Unit(), voice, speed, pitch);
        },
        [] { CloseSapi5Voice(Unit()); },
        [](const std::string& text) { SpeakSapi5Voice(Unit(), text); },
        [](bool) { return Sapi5VoiceBusy(Unit()); },
        [] { StopSapi5Voice(Unit()); },
    };
    return &ops;
}

const VoiceEngineOps* Sapi5VoiceEngine() {
    return Sapi5Engine<KmSapi5>();
}  // SAPI 5, standard library
const VoiceEngineOps* Sapi54VoiceEngine() {
    return Sapi5Engine<KmSapi54>();
}  // SAPI 5, second library

// SAPI 4: the busy test is the only one that takes the check-text-only flag.
const VoiceEngineOps* Sapi4VoiceEngine() {
    static const VoiceEngineOps ops{StartSapi4Voice, CloseSapi4Voice, SpeakSapi4Voice,
                                    Sapi4VoiceBusy, StopSapi4Voice};
    return &ops;
}

struct KmSapiState {
    int SelectedEngineType = kEngineSapi4;
};

KmSapiState& Sapi() {
    static KmSapiState state;
    return state;
}

const VoiceEngineOps* SelectedEngine() {
    switch (Sapi().SelectedEngineType) {
        case kEngineNorea:
            return NoreaVoiceEngine();
        case kEngineSapi5:
            return Sapi5VoiceEngine();
        case kEngineSapi54:
            return Sapi54VoiceEngine();
        default:
            return Sapi4VoiceEngine();
    }
}

}  // namespace

bool StartVoiceEngine(int voice, int speed, int pitch, int engineType) {
    Sapi().SelectedEngineType = engineType;  // also when the start then fails
    const VoiceEngineOps* engine = SelectedEngine();
    if (!engine || !engine->start(voice, speed, pitch)) return false;
    // A started engine is silent when the call returns.
    while (VoiceEngineBusy(true)) DelayMs(50);
    return true;
}

void CloseVoiceEngine() {
    if (const VoiceEngineOps* engine = SelectedEngine()) engine->close();
}

void SpeakWithVoiceEngine(const std::string& text) {
    if (const VoiceEngineOps* engine = SelectedEngine()) engine->speak(text);
}

bool VoiceEngineBusy(bool checkTextOnly) {
    PumpMessages();
    const VoiceEngineOps* engine = SelectedEngine();
    return engine && engine->busy(checkTextOnly);
}

void StopVoiceEngine() {
    if (const VoiceEngineOps* engine = SelectedEngine()) engine->stop();
}

std::string VoiceEngineStartProblem() {
    switch (Sapi().SelectedEngineType) {
        case kEngineNorea:
            return "the natural-prosody engine: " + tts::NoreaStartProblem();
        case kEngineSapi5:
            return "espeak-ng (SAPI 5): " + KmSapi5().problem;
        case kEngineSapi54:
            return "speech-dispatcher (SAPI 5): " + KmSapi54().problem;
        default:
            return "espeak-ng (SAPI 4): " + Sapi4StartProblem();
    }
}

void StartKmSapiUnit() {
    Sapi().SelectedEngineType = kEngineSapi4;
}
