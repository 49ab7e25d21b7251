// The platform's SAPI 4 classes over the espeak-ng speaker: the audio destination, an engine
// enumerator whose engine modes are the espeak-ng voices, and the engine, which queues texts to
// the speaker's thread and calls the client's sinks from that thread.
#include <cstring>
#include <deque>
#include <mutex>

#include "platform/voices/espeak_speaker.h"
#include "platform/voices/platform_voices.h"
#include "platform/voices/sapi4.h"

namespace plat {
namespace {

// Engine modes are told apart by the first field: the voice's index + 1.
constexpr Guid kEspeakModeBase = MakeGuid("{00000000-4B45-4C4D-8000-455350454B4E}");

Guid ModeIdOf(std::size_t index) {
    Guid g = kEspeakModeBase;
    g.data1 = static_cast<std::uint32_t>(index + 1);
    return g;
}

class MMAudioDest : public ComObject<IAudioMultiMediaDevice> {
public:
    HResult DeviceNumGet(std::uint32_t* device) override {
        if (!device) return kPointer;
        *device = device_;
        return kOk;
    }
    HResult DeviceNumSet(std::uint32_t device) override {
        device_ = device;
        return kOk;
    }

private:
    std::uint32_t device_ = 0xFFFFFFFFu;  // the default device
};

// A text handed to the engine and the sink that hears its progress.
struct QueuedText {
    ITTSBufNotifySink* sink = nullptr;
    bool speaking = false;
};

class EspeakTtsCentral : public ComObject<ITTSCentralA>, SpeakerListener {
public:
    EspeakTtsCentral(std::size_t voice) {
        StartSpeaker();
        SelectSpeakerVoice(voice);
        SetSpeakerListener(this);
    }
    ~EspeakTtsCentral() override {
        SetSpeakerListener(nullptr);
        PurgeSpeaker();
        StopSpeaker();
        for (QueuedText& q : texts_) ReleaseAndClear(q.sink);
        ReleaseAndClear(notify_);
    }

    HResult QueryInterface(const Guid& iid, void** object) override;

    HResult TextData(std::uint32_t charset, std::uint32_t, TextBuffer text, IUnknown* notify,
                     const Guid& notifyIid) override {
        if (charset != kCharsetText || !text.data) return kInvalidArgument;
        const char* bytes = static_cast<const char*>(text.data);
        std::string words(bytes, strnlen(bytes, text.size));
        QueuedText queued;
        if (notify && notifyIid == ITTSBufNotifySink::kIid)
            notify->QueryInterface(ITTSBufNotifySink::kIid, reinterpret_cast<void**>(&queued.sink));
        {
            std::lock_guard<std::mutex> hold(lock_);
            // Started as it is taken, before TextData returns: a client that asks right after
            // handing a text over must find the engine busy, or it would talk over the text.
            if (queued.sink) queued.sink->TextDataStarted(0);
            texts_.push_back(queued);
        }
        QueueSpeakerText(words);
        return kOk;
    }
    HResult AudioPause() override { return kNotImplemented; }
    HResult AudioResume() override { return kNotImplemented; }
    HResult AudioReset() override {
        PurgeSpeaker();
        std::lock_guard<std::mutex> hold(lock_);
        // The text being spoken still hears its end from the speaker's thread; the others end
        // here, unspoken.
        while (!texts_.empty() && !texts_.back().speaking) {
            if (texts_.back().sink) texts_.back().sink->TextDataDone(0, 0);
            ReleaseAndClear(texts_.back().sink);
            texts_.pop_back();
        }
        return kOk;
    }
    HResult Register(IUnknown* notify, const Guid& notifyIid, std::uint32_t* key) override {
        if (!notify || notifyIid != ITTSNotifySinkA::kIid) return kInvalidArgument;
        std::lock_guard<std::mutex> hold(lock_);
        if (notify_) return kFail;  // one sink is all a client registers
        HResult r =
            notify->QueryInterface(ITTSNotifySinkA::kIid, reinterpret_cast<void**>(&notify_));
        if (Succeeded(r) && key) *key = 1;
        return r;
    }
    HResult UnRegister(std::uint32_t key) override {
        std::lock_guard<std::mutex> hold(lock_);
        if (key != 1 || !notify_) return kInvalidArgument;
        ReleaseAndClear(notify_);
        return kOk;
    }

private:
    void TextStarted() override {
        std::lock_guard<std::mutex> hold(lock_);
        for (QueuedText& q : texts_) {
            if (q.speaking) continue;
            q.speaking = true;
            return;
        }
    }
    void TextDone() override {
        std::lock_guard<std::mutex> hold(lock_);
        if (texts_.empty()) return;
        QueuedText q = texts_.front();
        texts_.pop_front();
        if (q.sink) q.sink->TextDataDone(0, 0);
        ReleaseAndClear(q.sink);
    }
    void AudioStarted() override {
        std::lock_guard<std::mutex> hold(lock_);
        if (notify_) notify_->AudioStart(0);
    }
    void AudioStopped() override {
        std::lock_guard<std::mutex> hold(lock_);
        if (notify_) notify_->AudioStop(0);
    }

    std::mutex lock_;  // the speaker's thread calls the sinks
    std::deque<QueuedText> texts_;
    ITTSNotifySinkA* notify_ = nullptr;
};

// The engine's attributes, a separate object that keeps the engine alive.
class EspeakTtsAttributes : public ComObject<ITTSAttributesA> {
public:
    explicit EspeakTtsAttributes(ITTSCentralA* central) : central_(central) { central_->AddRef(); }
    ~EspeakTtsAttributes() override { central_->Release(); }
    HResult PitchGet(std::uint16_t* pitch) override {
        if (!pitch) return kPointer;
        *pitch = pitch_;
        return kOk;
    }
    HResult PitchSet(std::uint16_t pitch) override {
        pitch_ = pitch;
        SetSpeakerPitch(pitch);
        return kOk;
    }
    HResult SpeedGet(std::uint32_t* speed) override {
        if (!speed) return kPointer;
        *speed = static_cast<std::uint32_t>(SpeakerRate());
        return kOk;
    }
    // Words per minute, kept within what espeak-ng can say.
    HResult SpeedSet(std::uint32_t speed) override {
        SetSpeakerRate(static_cast<int>(std::min<std::uint32_t>(speed, 10000)));
        return kOk;
    }

private:
    ITTSCentralA* central_;
    std::uint16_t pitch_ = 50;
};

HResult EspeakTtsCentral::QueryInterface(const Guid& iid, void** object) {
    if (object && iid == ITTSAttributesA::kIid) {
        *object = static_cast<ITTSAttributesA*>(new EspeakTtsAttributes(this));
        return kOk;
    }
    return ComObject<ITTSCentralA>::QueryInterface(iid, object);
}

class EspeakTtsEnum : public ComObject<ITTSEnumA> {
public:
    EspeakTtsEnum() { StartSpeaker(); }
    ~EspeakTtsEnum() override { StopSpeaker(); }

    HResult Next(std::uint32_t count, TtsModeInfo* modes, std::uint32_t* fetched) override {
        if (!modes && count > 0) return kPointer;
        std::uint32_t given = 0;
        const auto& voices = SpeakerVoices();
        for (; given < count && next_ < voices.size(); ++given, ++next_)
            Describe(next_, modes[given]);
        if (fetched) *fetched = given;
        return given == count ? kOk : kFalse;
    }
    HResult Skip(std::uint32_t count) override {
        next_ = std::min(next_ + count, SpeakerVoices().size());
        return kOk;
    }
    HResult Reset() override {
        next_ = 0;
        return kOk;
    }
    HResult Select(const Guid& modeId, ITTSCentralA** central, IUnknown*) override {
        if (!central) return kPointer;
        *central = nullptr;
        for (std::size_t i = 0; i < SpeakerVoices().size(); ++i) {
            if (!(ModeIdOf(i) == modeId)) continue;
            *central = new EspeakTtsCentral(i);
            return kOk;
        }
        return kInvalidArgument;
    }

private:
    static void Describe(std::size_t index, TtsModeInfo& mode) {
        const SpeakerVoice& v = SpeakerVoices()[index];
        mode = TtsModeInfo{};
        mode.engineId = kEspeakModeBase;
        mode.modeId = ModeIdOf(index);
        std::strncpy(mode.modeName, v.name.c_str(), sizeof mode.modeName - 1);
        std::strncpy(mode.speaker, v.language.c_str(), sizeof mode.speaker - 1);
    }

    std::size_t next_ = 0;
};

template <class Object>
HResult Make(const Guid& iid, void** object) {
    auto* made = new Object;
    HResult result = made->QueryInterface(iid, object);
    made->Release();
    return result;
}

HResult MakeEspeakTtsEnum(const Guid& iid, void** object) {
    if (!StartSpeaker()) return kFail;  // no espeak-ng: no engine to enumerate
    HResult result = Make<EspeakTtsEnum>(iid, object);
    StopSpeaker();
    return result;
}

}  // namespace

void RegisterEspeakSapi4Classes() {
    RegisterComClass(kClsidMMAudioDest, Make<MMAudioDest>);
    RegisterComClass(kClsidTTSEnumerator, MakeEspeakTtsEnum);
}

}  // namespace plat
