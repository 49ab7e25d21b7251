#include "tradutor/sapi5_voice.h"

#include "crt/crt.h"
#include "platform/os/messages.h"
#include "platform/window/window.h"

namespace {

// The count is asked only for a voice past the first: a voice server may take seconds to count
// its voices, and the first voice needs no count (no voice at all shows when it is taken).
int VoiceAsked(Sapi5Unit& u, plat::ISpeechObjectTokens* tokens, int voice) {
    if (voice == 1) return 1;
    u.voiceCount = 0;
    if (voice > 1) tokens->Count(&u.voiceCount);
    return voice < 1 || voice > u.voiceCount ? 0 : voice;
}

bool UseVoice(Sapi5Unit& u, plat::ISpeechObjectTokens* tokens, int voice) {
    plat::ISpeechObjectToken* token = nullptr;
    if (!plat::Succeeded(tokens->Item(voice - 1, &token))) return false;
    bool ok = plat::Succeeded(u.voice->PutVoice(token));
    token->Release();
    return ok;
}

}  // namespace

Sapi5Unit& KmSapi5() {
    static Sapi5Unit unit{plat::kClsidSpVoice};
    return unit;
}

Sapi5Unit& KmSapi54() {
    static Sapi5Unit unit{plat::kClsidSpVoice54};
    return unit;
}

bool StartSapi5Voice(Sapi5Unit& u, int voice, int speed, int /*pitch: not used*/) {
    u.problem.clear();
    if (!plat::Succeeded(plat::CoCreateInstance(u.voiceClass, plat::kContextAll,
                                                plat::ISpeechVoice::kIid,
                                                reinterpret_cast<void**>(&u.voice)))) {
        u.problem = "its speech library is not installed or cannot start";
        return false;
    }
    u.voice->PutEventInterests(plat::kEventsAll);
    plat::ISpeechObjectTokens* tokens = nullptr;
    if (!plat::Succeeded(u.voice->GetVoices("", "", &tokens))) {
        u.problem = "it has no voice installed";
        plat::ReleaseAndClear(u.voice);
        return false;
    }
    voice = VoiceAsked(u, tokens, voice);
    if (voice == 0) {
        voice = 1;
        speed = 0;
    }
    bool chosen = UseVoice(u, tokens, voice);
    tokens->Release();
    if (!chosen) {
        u.problem = voice == 1 ? "it has no voice installed"
                               : "its voice " + std::to_string(voice) + " cannot be chosen";
        plat::ReleaseAndClear(u.voice);
        return false;
    }
    u.voice->PutRate(speed);  // a rate the voice refuses leaves its own
    u.voice->SpeakCompleteEvent(&u.completion);
    u.voiceNumber = voice;
    return true;
}

void SpeakSapi5Voice(Sapi5Unit& u, const std::string& text) {
    if (!u.voice) return;
    const std::string& said = text.empty() ? std::string(" ") : text;
    if (!plat::Succeeded(u.voice->Speak(said, plat::kSpeakAsync | plat::kSpeakIsNotXml, nullptr)))
        plat::MessageBeep();
}

bool Sapi5VoiceBusy(Sapi5Unit& u) {
    if (plat::WaitForSingleObject(u.completion, 20) != plat::kWaitTimeout) return false;
    // Callers that sleep until a window message comes wake up and test again.
    plat::PostMessage(ConsoleWindowHandle(), plat::kMsgVoiceWake, 0, 0);
    return true;
}

void StopSapi5Voice(Sapi5Unit& u) {
    if (!u.voice) return;
    u.voice->Speak(" ", plat::kSpeakPurgeBeforeSpeak, nullptr);
    DelayMs(50);
}

void CloseSapi5Voice(Sapi5Unit& u) {
    if (!u.voice) return;
    while (Sapi5VoiceBusy(u)) DelayMs(300);
    plat::ReleaseAndClear(u.voice);
    u.completion = 0;
}

void StartKmSapi5Unit() {
    KmSapi5() = Sapi5Unit{plat::kClsidSpVoice};
}

void StartKmSapi54Unit() {
    KmSapi54() = Sapi5Unit{plat::kClsidSpVoice54};
}
