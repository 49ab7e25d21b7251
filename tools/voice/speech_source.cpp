/*
 * Wraps espeak-ng in one process-wide state. StartSpeechSource initializes it once and sets the
 * voice and parameters. Synthesize points the callback at its local result, synthesizes
 * synchronously and collects samples and phone starts. Before a successful start it returns an
 * empty result with rate 0.
 */
#include "speech_source.h"

#include <espeak-ng/speak_lib.h>

namespace {

struct SpeechSourceState {
    bool started = false;
    int rate = 0;
    SynthesizedSpeech* target = nullptr;
};

SpeechSourceState& State() {
    static SpeechSourceState state;
    return state;
}

// espeak-ng hands over the sound in pieces, with the events that fall inside each piece.
int ReceiveSpeech(short* wave, int count, espeak_EVENT* events) {
    SynthesizedSpeech* out = State().target;
    // Returning 1 asks espeak-ng to stop when no Synthesize call is collecting.
    if (out == nullptr) return 1;
    if (wave != nullptr && count > 0) out->samples.insert(out->samples.end(), wave, wave + count);
    for (; events != nullptr && events->type != espeakEVENT_LIST_TERMINATED; ++events) {
        if (events->type != espeakEVENT_PHONEME) continue;
        char name[9] = {};
        // Phone names are cut to 8 characters and always end with a zero.
        for (int i = 0; i < 8 && events->id.string[i] != 0; ++i) name[i] = events->id.string[i];
        out->phones.push_back({name, events->sample});
    }
    return 0;
}

}  // namespace

bool StartSpeechSource(int wordsPerMinute, int pitchRange) {
    SpeechSourceState& s = State();
    if (!s.started) {
        int options = espeakINITIALIZE_PHONEME_EVENTS | espeakINITIALIZE_DONT_EXIT;
        s.rate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 0, nullptr, options);
        if (s.rate <= 0) return false;
        s.started = true;
        espeak_SetSynthCallback(ReceiveSpeech);
    }
    // Voice, rate and pitch range are set on every call, so a later call changes them without
    // initializing again.
    if (espeak_SetVoiceByName("pt-br") != EE_OK) return false;
    return espeak_SetParameter(espeakRATE, wordsPerMinute, 0) == EE_OK &&
           espeak_SetParameter(espeakRANGE, pitchRange, 0) == EE_OK;
}

void StopSpeechSource() {
    SpeechSourceState& s = State();
    if (s.started) espeak_Terminate();
    s.started = false;
}

SynthesizedSpeech Synthesize(const std::string& utf8Text) {
    SynthesizedSpeech out;
    SpeechSourceState& s = State();
    if (!s.started) return out;
    out.rate = s.rate;
    s.target = &out;
    // The length passed includes the terminating zero.
    unsigned flags = espeakCHARS_UTF8 | espeakPHONEMES;
    espeak_Synth(utf8Text.c_str(), utf8Text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr,
                 nullptr);
    espeak_Synchronize();
    // target points at this call's local result, so it is cleared before that result is returned.
    s.target = nullptr;
    return out;
}
