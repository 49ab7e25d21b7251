/*
 * Stands in for the SAPI 4 and SAPI 5 COM classes. Each call is noted as a text line in
 * NotedCalls, so tests can compare the exact sequence. Every test object reads and writes one
 * shared state: how many engine modes or voices exist, the sinks the engine was last given, and
 * one completion event. Tests fetch the sinks to play the engine's notifications by hand.
 * RegisterTestSapi4 and RegisterTestSapi5 set the counts and install factories under the class
 * ids, so they must run before the code under test creates its objects.
 */
#include "tests/sapi/test_engines.h"

#include <cstring>

namespace sapitest {
namespace {

using plat::Guid;
using plat::HResult;
using plat::kOk;

// Counts set by the register functions, the sinks most recently handed to the test engine, and the
// completion handle the test voice gives out.
struct TestEngineState {
    int modes = 0;
    int voices = 0;
    plat::ITTSNotifySinkA* notify = nullptr;
    plat::ITTSBufNotifySink* buf = nullptr;
    plat::EventHandle completion = 0;
};

// A single static instance, so the factories, objects and test accessors all share the same counts
// and sinks.
TestEngineState& Engine() {
    static TestEngineState state;
    return state;
}

Guid ModeId(int n) {
    Guid g;
    // Only data1 carries the mode number. Next numbers modes from 1, so Select never refuses a
    // mode id that came from Next, since it refuses data1 of 0.
    g.data1 = static_cast<std::uint32_t>(n);
    return g;
}

class TestAudio : public plat::ComObject<plat::IAudioMultiMediaDevice> {
public:
    HResult DeviceNumGet(std::uint32_t*) override { return kOk; }
    HResult DeviceNumSet(std::uint32_t) override { return kOk; }
};

class TestAttributes : public plat::ComObject<plat::ITTSAttributesA> {
public:
    HResult PitchGet(std::uint16_t*) override { return kOk; }
    HResult PitchSet(std::uint16_t pitch) override {
        NotedCalls().Note("PitchSet " + std::to_string(pitch));
        return kOk;
    }
    HResult SpeedGet(std::uint32_t*) override { return kOk; }
    HResult SpeedSet(std::uint32_t speed) override {
        NotedCalls().Note("SpeedSet " + std::to_string(speed));
        return kOk;
    }
};

class TestCentral : public plat::ComObject<plat::ITTSCentralA> {
public:
    // Each request for the attributes interface creates a new TestAttributes and notes it. Any
    // other interface falls through to the base class.
    HResult QueryInterface(const Guid& iid, void** object) override {
        if (iid == plat::ITTSAttributesA::kIid) {
            NotedCalls().Note("QueryInterface attributes");
            *object = static_cast<plat::ITTSAttributesA*>(new TestAttributes);
            return kOk;
        }
        return plat::ComObject<plat::ITTSCentralA>::QueryInterface(iid, object);
    }
    HResult TextData(std::uint32_t charset, std::uint32_t flags, plat::TextBuffer text,
                     plat::IUnknown* notify, const Guid& iid) override {
        // The buffer's size includes a final zero if the caller sent one. "sete" with sizeof 5 is
        // noted as "[sete]", while the same text without the zero gets " unterminated".
        std::string words(static_cast<const char*>(text.data), text.size);
        bool zeroEnded = !words.empty() && words.back() == '\0';
        if (zeroEnded) words.pop_back();
        NotedCalls().Note("TextData " + std::to_string(charset) + " " + std::to_string(flags) +
                          " [" + words + "]" + (zeroEnded ? "" : " unterminated") +
                          (iid == plat::ITTSBufNotifySink::kIid && notify ? "" : " no sink"));
        // Kept so tests can call TextDataStarted and TextDataDone as the engine would.
        Engine().buf = static_cast<plat::ITTSBufNotifySink*>(notify);
        return kOk;
    }
    HResult AudioPause() override { return kOk; }
    HResult AudioResume() override { return kOk; }
    HResult AudioReset() override {
        NotedCalls().Note("AudioReset");
        return kOk;
    }
    HResult Register(plat::IUnknown* notify, const Guid& iid, std::uint32_t* key) override {
        NotedCalls().Note(iid == plat::ITTSNotifySinkA::kIid ? "Register" : "Register other");
        Engine().notify = static_cast<plat::ITTSNotifySinkA*>(notify);
        *key = 42;
        return kOk;
    }
    HResult UnRegister(std::uint32_t key) override {
        NotedCalls().Note("UnRegister " + std::to_string(key));
        Engine().notify = nullptr;
        return kOk;
    }
    // Noted so a test can check that the engine is released after it is unregistered.
    ~TestCentral() override { NotedCalls().Note("engine released"); }
};

class TestEnum : public plat::ComObject<plat::ITTSEnumA> {
public:
    HResult Next(std::uint32_t count, plat::TtsModeInfo* modes, std::uint32_t* fetched) override {
        NotedCalls().Note("Next");
        std::uint32_t given = 0;
        // Hands out up to count modes, carrying on from next_. With 2 modes and next_ at 1,
        // Next(1) gives mode 2 and returns kOk, and the following Next(1) gives nothing and
        // returns kFalse.
        for (; given < count && next_ < Engine().modes; ++given) {
            ++next_;
            modes[given] = plat::TtsModeInfo{};
            modes[given].modeId = ModeId(next_);
        }
        if (fetched) *fetched = given;
        return given == count ? kOk : plat::kFalse;
    }
    HResult Skip(std::uint32_t) override { return kOk; }
    HResult Reset() override {
        NotedCalls().Note("Reset");
        next_ = 0;
        return kOk;
    }
    HResult Select(const Guid& modeId, plat::ITTSCentralA** central, plat::IUnknown*) override {
        NotedCalls().Note("Select mode" + std::to_string(modeId.data1));
        if (modeId.data1 == 0) return plat::kFail;
        *central = new TestCentral;
        return kOk;
    }

private:
    // The position is kept per enumerator, and Reset sets it back to the first mode.
    int next_ = 0;
};

class TestToken : public plat::ComObject<plat::ISpeechObjectToken> {
public:
    explicit TestToken(long index) : index_(index) {}
    long Index() const { return index_; }
    HResult GetDescription(long, std::string* d) override {
        *d = "voice" + std::to_string(index_ + 1);
        return kOk;
    }

private:
    long index_;
};

class TestTokens : public plat::ComObject<plat::ISpeechObjectTokens> {
public:
    HResult Count(long* count) override {
        NotedCalls().Note("Count");
        *count = Engine().voices;
        return kOk;
    }
    HResult Item(long index, plat::ISpeechObjectToken** token) override {
        NotedCalls().Note("Item " + std::to_string(index));
        *token = nullptr;
        // Indexes outside 0..voices-1 are refused with a null token.
        if (index < 0 || index >= Engine().voices) return plat::kInvalidArgument;  // as real lists
        *token = new TestToken(index);
        return kOk;
    }
};

class TestVoice : public plat::ComObject<plat::ISpeechVoice> {
public:
    HResult PutEventInterests(long interests) override {
        NotedCalls().Note("EventInterests " + std::to_string(interests));
        return kOk;
    }
    HResult GetVoices(const std::string& r, const std::string& o,
                      plat::ISpeechObjectTokens** tokens) override {
        NotedCalls().Note("GetVoices [" + r + "] [" + o + "]");
        *tokens = new TestTokens;
        return kOk;
    }
    HResult PutVoice(plat::ISpeechObjectToken* token) override {
        // The token is taken to be a TestToken, as every token from TestTokens is. The noted
        // number is its zero-based index.
        NotedCalls().Note("Voice " + std::to_string(static_cast<TestToken*>(token)->Index()));
        return kOk;
    }
    HResult PutRate(long rate) override {
        NotedCalls().Note("Rate " + std::to_string(rate));
        return kOk;
    }
    HResult Speak(const std::string& text, long flags, long*) override {
        NotedCalls().Note("Speak [" + text + "] " + std::to_string(flags));
        return kOk;
    }
    HResult SpeakCompleteEvent(plat::EventHandle* handle) override {
        NotedCalls().Note("SpeakCompleteEvent");
        *handle = Engine().completion;
        return kOk;
    }
};

template <class Object>
HResult Make(const Guid& iid, void** object) {
    auto* made = new Object;
    // QueryInterface hands the caller its own reference, and the factory's reference is then
    // released. A failed query therefore leaves nothing held.
    HResult r = made->QueryInterface(iid, object);
    made->Release();
    return r;
}

HResult MakeAudio(const Guid& iid, void** object) {
    NotedCalls().Note("create audio");
    return Make<TestAudio>(iid, object);
}

HResult MakeEnum(const Guid& iid, void** object) {
    NotedCalls().Note("create enumerator");
    return Make<TestEnum>(iid, object);
}

HResult MakeVoice(const Guid& iid, void** object) {
    NotedCalls().Note("create voice");
    return Make<TestVoice>(iid, object);
}

}  // namespace

Calls& NotedCalls() {
    static Calls calls;
    return calls;
}

void RegisterTestSapi4(int modes) {
    // Only the audio destination and the enumerator are registered here. The engine object itself
    // comes from TestEnum::Select.
    Engine().modes = modes;
    plat::RegisterComClass(plat::kClsidMMAudioDest, MakeAudio);
    plat::RegisterComClass(plat::kClsidTTSEnumerator, MakeEnum);
}

plat::ITTSNotifySinkA* TestEngineNotifySink() {
    return Engine().notify;
}

plat::ITTSBufNotifySink* TestEngineBufSink() {
    return Engine().buf;
}

void RegisterTestSapi5(const plat::Guid& voiceClass, int voices) {
    Engine().voices = voices;
    // The event is created on the first call only and then reused, so every later registration and
    // test voice shares one handle.
    if (!Engine().completion) Engine().completion = plat::CreateEventHandle(true);
    plat::RegisterComClass(voiceClass, MakeVoice);
}

plat::EventHandle TestVoiceCompletion() {
    return Engine().completion;
}

}  // namespace sapitest
