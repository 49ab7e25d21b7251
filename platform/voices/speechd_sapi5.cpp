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
        (v.language == "pt-BR" || v.language == "pt-br" ? brazilian : others).push_back(v);
    }
    if (all) free_spd_voices(all);
    brazilian.insert(brazilian.end(), others.begin(), others.end());
    return brazilian;
}

class SpeechdVoice : public ComObject<ISpeechVoice> {
public:
    explicit SpeechdVoice(SPDConnection* connection)
        : connection_(connection), complete_(CreateEventHandle(true)) {
        voices_ = ListVoices(connection_);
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
        if (!tokens) return kPointer;
        std::vector<std::string> names;
        for (const SpeechdVoiceInfo& v : voices_) names.push_back(v.name);
        *tokens = new VoiceTokens(names);
        return kOk;
    }
    HResult PutVoice(ISpeechObjectToken* token) override {
        auto* ours = dynamic_cast<VoiceToken*>(token);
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
        if (spd_say(connection_, SPD_TEXT, Cp1252ToUtf8(text).c_str()) < 0) {
            Finished();
            return kFail;
        }
        if (!(flags & kSpeakAsync)) WaitForSingleObject(complete_, 600000);
        return kOk;
    }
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
    void Purge() {
        spd_cancel(connection_);
        std::lock_guard<std::mutex> hold(Speechd().lock);
        pending_ = 0;
        SetEventHandle(complete_);
    }

    SPDConnection* connection_;
    EventHandle complete_;
    std::vector<SpeechdVoiceInfo> voices_;
    int pending_ = 0;  // under the state's lock
};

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
