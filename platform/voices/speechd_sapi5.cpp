// The second speech object library's voice class over speech-dispatcher (libspeechd). The class
// exists only while a connection to a running speech-dispatcher can be made: otherwise creating
// it fails as for a class that is not registered, and the system keeps its diphone voice.
// speech-dispatcher plays the sound itself; the audio log still gets a "voice" line a text.
#include <libspeechd.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "platform/os/cp1252.h"
#include "platform/sound/voice_stream.h"
#include "platform/voices/platform_voices.h"
#include "platform/voices/sapi5.h"
#include "platform/voices/voice_tokens.h"

namespace plat {
namespace {

constexpr const char* kOurLanguage = "pt-BR";

struct SpeechdVoiceInfo {
    std::string name;
    std::string language;
};

class SpeechdVoice;

// libspeechd calls back on its own thread, naming no object: the one voice open is found here.
struct SpeechdState {
    std::mutex lock;
    SpeechdVoice* open = nullptr;
};

SpeechdState& Speechd() {
    static SpeechdState state;
    return state;
}

std::vector<SpeechdVoiceInfo> ListVoices(SPDConnection* connection) {
    std::vector<SpeechdVoiceInfo> brazilian, others;
    SPDVoice** all = spd_list_synthesis_voices(connection);
    for (int i = 0; all && all[i]; ++i) {
        SpeechdVoiceInfo v{all[i]->name ? all[i]->name : "",
                           all[i]->language ? all[i]->language : ""};
        (v.language == kOurLanguage || v.language == "pt-br" ? brazilian : others).push_back(v);
    }
    if (all) free_spd_voices(all);
    brazilian.insert(brazilian.end(), others.begin(), others.end());
    return brazilian;
}

class SpeechdVoice : public ComObject<ISpeechVoice> {
public:
    explicit SpeechdVoice(SPDConnection* connection)
        : connection_(connection), complete_(CreateEventHandle(true)) {
        spd_set_language(connection_, kOurLanguage);
        std::lock_guard<std::mutex> hold(Speechd().lock);
        Speechd().open = this;
    }
    ~SpeechdVoice() override {
        {
            std::lock_guard<std::mutex> hold(Speechd().lock);
            Speechd().open = nullptr;
        }
        spd_cancel(connection_);
        spd_close(connection_);
        CloseEventHandle(complete_);
    }

    HResult PutEventInterests(long) override { return kOk; }
    HResult GetVoices(const std::string&, const std::string&,
                      ISpeechObjectTokens** tokens) override {
        return MakeTokens(tokens);
    }
    HResult PutVoice(ISpeechObjectToken* token) override {
        auto* ours = dynamic_cast<VoiceToken*>(token);
        if (ours && ours->Index() == 0 && !listed_) return kOk;  // the server's for our language
        if (!ours || ours->Index() >= voices_.size()) return kInvalidArgument;
        const SpeechdVoiceInfo& voice = voices_[ours->Index()];
        if (!voice.language.empty()) spd_set_language(connection_, voice.language.c_str());
        return spd_set_synthesis_voice(connection_, voice.name.c_str()) == 0 ? kOk : kFail;
    }
    HResult PutRate(long rate) override {
        if (rate < -10 || rate > 10) return kInvalidArgument;
        return spd_set_voice_rate(connection_, static_cast<int>(rate * 10)) == 0 ? kOk : kFail;
    }
    HResult Speak(const std::string& text, long flags, long* streamNumber) override {
        if (streamNumber) *streamNumber = 1;
        if (flags & kSpeakPurgeBeforeSpeak) Purge();
        bool blank = text.find_first_not_of(" \t\r\n") == std::string::npos;
        if (blank) return kOk;
        NoteVoiceText(text);
        {
            std::lock_guard<std::mutex> hold(Speechd().lock);
            ++pending_;
            ResetEventHandle(complete_);
        }
        // At the priority of a screen reader's own messages: queued after what another client
        // says, never thrown away for it, as text of the lowest priorities would be.
        if (spd_say(connection_, SPD_MESSAGE, Cp1252ToUtf8(text).c_str()) < 0) {
            Finished();
            return kFail;
        }
        if (!(flags & kSpeakAsync)) WaitForSingleObject(complete_, 600000);
        return kOk;
    }
    // The server's voices, asked for once (see SpeechdTokens).
    const std::vector<SpeechdVoiceInfo>& Listed() {
        if (!listed_) voices_ = ListVoices(connection_);
        listed_ = true;
        return voices_;
    }
    bool IsListed() const { return listed_; }
    HResult SpeakCompleteEvent(EventHandle* handle) override {
        if (!handle) return kPointer;
        *handle = complete_;
        return kOk;
    }

    // A message ended or was cancelled (libspeechd's thread, or ours after a failed say).
    void Finished() {
        std::lock_guard<std::mutex> hold(Speechd().lock);
        if (pending_ > 0 && --pending_ == 0) SetEventHandle(complete_);
    }

private:
    HResult MakeTokens(ISpeechObjectTokens** tokens);
    void Purge() {
        spd_cancel(connection_);
        std::lock_guard<std::mutex> hold(Speechd().lock);
        pending_ = 0;
        SetEventHandle(complete_);
    }

    SPDConnection* connection_;
    EventHandle complete_;
    std::vector<SpeechdVoiceInfo> voices_;
    bool listed_ = false;
    int pending_ = 0;  // under the state's lock
};

// The server's voice list is asked only when a voice past the first is wanted: with the modules
// Debian ships it holds thousands of voices and takes from one second to many, which the user
// would wait through at every start. The first voice is the server's own for the language.
class SpeechdTokens : public ComObject<ISpeechObjectTokens> {
public:
    explicit SpeechdTokens(SpeechdVoice* voice) : voice_(voice) { voice_->AddRef(); }
    ~SpeechdTokens() override { voice_->Release(); }
    HResult Count(long* count) override {
        if (!count) return kPointer;
        *count = static_cast<long>(voice_->Listed().size());
        return kOk;
    }
    HResult Item(long index, ISpeechObjectToken** token) override {
        if (!token) return kPointer;
        *token = nullptr;
        if (index == 0 && !voice_->IsListed()) {
            *token = new VoiceToken(0, "");
            return kOk;
        }
        const std::vector<SpeechdVoiceInfo>& all = voice_->Listed();
        if (index < 0 || static_cast<std::size_t>(index) >= all.size()) return kInvalidArgument;
        const auto i = static_cast<std::size_t>(index);
        *token = new VoiceToken(i, all[i].name);
        return kOk;
    }

private:
    SpeechdVoice* voice_;
};

HResult SpeechdVoice::MakeTokens(ISpeechObjectTokens** tokens) {
    if (!tokens) return kPointer;
    *tokens = new SpeechdTokens(this);
    return kOk;
}

void MessageEnded(std::size_t, std::size_t, SPDNotificationType) {
    SpeechdVoice* voice;
    {
        std::lock_guard<std::mutex> hold(Speechd().lock);
        voice = Speechd().open;
    }
    if (voice) voice->Finished();
}

SPDConnection* Connect() {
    char* error = nullptr;
    // The address is ours to free: libspeechd keeps one it makes itself when it cannot connect.
    SPDConnectionAddress* address = spd_get_default_address(&error);
    if (error) free(error);
    error = nullptr;
    if (!address) return nullptr;
    // A server that is not running has no socket: asking the library then would only fail
    // (and it keeps a little memory each time it fails).
    if (address->method == SPD_METHOD_UNIX_SOCKET &&
        (!address->unix_socket_name || access(address->unix_socket_name, F_OK) != 0)) {
        SPDConnectionAddress__free(address);
        return nullptr;
    }
    // No server of our own is started: a user who wants this voice runs speech-dispatcher.
    SPDConnection* c = spd_open2("kelmar", "voice", nullptr, SPD_MODE_THREADED, address, 0, &error);
    SPDConnectionAddress__free(address);
    if (error) free(error);
    if (!c) return nullptr;
    c->callback_end = MessageEnded;
    c->callback_cancel = MessageEnded;
    spd_set_notification_on(c, SPD_END);
    spd_set_notification_on(c, SPD_CANCEL);
    return c;
}

HResult MakeSpeechdVoice(const Guid& iid, void** object) {
    if (Speechd().open) return kFail;  // one connection at a time
    SPDConnection* connection = Connect();
    if (!connection) return kClassNotRegistered;
    auto* voice = new SpeechdVoice(connection);
    HResult result = voice->QueryInterface(iid, object);
    voice->Release();
    return result;
}

}  // namespace

void RegisterSpeechdVoice() {
    RegisterComClass(kClsidSpVoice54, MakeSpeechdVoice);
}

}  // namespace plat
