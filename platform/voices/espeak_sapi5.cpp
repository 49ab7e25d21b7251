// The platform's SAPI 5 voice class (the standard library's SpVoice) over the espeak-ng speaker:
// the installed espeak-ng voices as its voice list, Brazilian Portuguese first.
#include <cmath>
#include <string>

#include "platform/voices/espeak_speaker.h"
#include "platform/voices/platform_voices.h"
#include "platform/voices/sapi5.h"
#include "platform/voices/voice_tokens.h"

namespace plat {
namespace {

std::vector<std::string> VoiceNames() {
    std::vector<std::string> names;
    for (const SpeakerVoice& v : SpeakerVoices()) names.push_back(v.name);
    return names;
}

bool Blank(const std::string& text) {
    for (unsigned char c : text)
        if (c > ' ') return false;
    return true;
}

class EspeakSpVoice : public ComObject<ISpeechVoice>, SpeakerListener {
public:
    EspeakSpVoice() : complete_(CreateEventHandle(true)) { SetSpeakerListener(this); }
    ~EspeakSpVoice() override {
        SetSpeakerListener(nullptr);
        PurgeSpeaker();
        StopSpeaker();
        CloseEventHandle(complete_);
    }

    HResult PutEventInterests(long) override { return kOk; }
    HResult GetVoices(const std::string&, const std::string&,
                      ISpeechObjectTokens** tokens) override {
        if (!tokens) return kPointer;
        *tokens = new VoiceTokens(VoiceNames());
        return kOk;
    }
    HResult PutVoice(ISpeechObjectToken* token) override {
        auto* ours = dynamic_cast<VoiceToken*>(token);
        if (!ours) return kInvalidArgument;
        SelectSpeakerVoice(ours->Index());
        return kOk;
    }
    HResult PutRate(long rate) override {
        if (rate < -10 || rate > 10) return kInvalidArgument;
        SetSpeakerRate(EspeakRateOf(rate));
        return kOk;
    }
    HResult Speak(const std::string& text, long flags, long* streamNumber) override {
        if (streamNumber) *streamNumber = 1;
        if (flags & kSpeakPurgeBeforeSpeak) PurgeSpeaker();
        // A blank says nothing; it is not queued, so a purge with a blank leaves the voice idle.
        if (!Blank(text)) QueueSpeakerText(text);
        if (!(flags & kSpeakAsync)) WaitForSingleObject(complete_, 600000);
        return kOk;
    }
    HResult SpeakCompleteEvent(EventHandle* handle) override {
        if (!handle) return kPointer;
        *handle = complete_;
        return kOk;
    }

private:
    void TextQueued() override { ResetEventHandle(complete_); }
    void AllSpoken() override { SetEventHandle(complete_); }

    EventHandle complete_;
};

HResult MakeEspeakSpVoice(const Guid& iid, void** object) {
    if (!StartSpeaker()) return kFail;
    auto* voice = new EspeakSpVoice;
    HResult result = voice->QueryInterface(iid, object);
    voice->Release();
    return result;
}

}  // namespace

int EspeakRateOf(long sapiRate) {
    // Each step of the rate scale multiplies the speed alike: -10 is the slowest espeak-ng
    // speaks, 0 its default, 10 the fastest.
    double r = static_cast<double>(sapiRate) / 10.0;
    double wpm =
        r < 0 ? kSpeakerDefaultRate * std::pow(double(kSpeakerSlowest) / kSpeakerDefaultRate, -r)
              : kSpeakerDefaultRate * std::pow(double(kSpeakerFastest) / kSpeakerDefaultRate, r);
    return static_cast<int>(std::lround(wpm));
}

void RegisterEspeakSapi5Voice() {
    RegisterComClass(kClsidSpVoice, MakeEspeakSpVoice);
}

}  // namespace plat
