/*
 * Drives a SAPI 4 speech engine through one static state. StartSapi4Voice creates the audio
 * destination and the enumerator, selects an engine mode by voice number, registers the sinks and
 * applies speed and pitch. SpeakSapi4Voice hands the text to the engine in pieces, and does
 * nothing until a start has left an engine. The engine's thread reports only through the two
 * sinks, which update the shared Sapi4Progress and post a wake message to the console window.
 * Sapi4VoiceBusy reads that progress, and StopSapi4Voice and CloseSapi4Voice reset or release what
 * the start created.
 */
#include "tradutor/sapi4_voice.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <system_error>

#include "crt/crt.h"
#include "platform/os/messages.h"
#include "platform/voices/sapi4.h"
#include "platform/window/window.h"
#include "speech/wave.h"

namespace {

using plat::Guid;
using plat::HResult;

// Set by the engine's thread through the sinks, read by the program's thread.
struct Sapi4Progress {
    // Texts the engine has started and not yet finished; TextDataDone never takes it below zero.
    std::atomic<int> PendingTexts{0};
    std::atomic<bool> AudioPlaying{false};
    // Read by the sinks on the engine's thread each time they post the wake message.
    std::atomic<int> window{0};  // the console window, taken on the program's thread at start
};

// A program that sleeps until a window message comes while the voice is busy must wake when a
// text or the audio ends, or it would sleep until the user pressed a key.
void WakeProgram(const Sapi4Progress& progress) {
    plat::PostMessage(progress.window, plat::kMsgVoiceWake, 0, 0);
}

class TTSNotifySink : public plat::ComObject<plat::ITTSNotifySinkA> {
public:
    explicit TTSNotifySink(Sapi4Progress& progress) : progress_(progress) {}
    HResult AttribChanged(std::uint32_t) override { return plat::kOk; }
    HResult AudioStart(std::uint64_t) override {
        progress_.AudioPlaying = true;
        return plat::kOk;
    }
    // The flag is cleared before the wake is posted, so the program that wakes already sees the
    // audio as ended.
    HResult AudioStop(std::uint64_t) override {
        progress_.AudioPlaying = false;
        WakeProgram(progress_);
        return plat::kOk;
    }
    HResult Visual(std::uint64_t, char, char, std::uint32_t, const void*) override {
        return plat::kOk;
    }

private:
    Sapi4Progress& progress_;
};

class TTSBufNotifySink : public plat::ComObject<plat::ITTSBufNotifySink> {
public:
    explicit TTSBufNotifySink(Sapi4Progress& progress) : progress_(progress) {}
    // Decrements only while the count is above zero. After StopSapi4Voice has set it to 0, a late
    // TextDataDone leaves it at 0, and the next TextDataStarted makes it 1 rather than 0.
    HResult TextDataDone(std::uint64_t, std::uint32_t) override {
        int pending = progress_.PendingTexts.load();
        while (pending > 0 && !progress_.PendingTexts.compare_exchange_weak(pending, pending - 1)) {
        }
        WakeProgram(progress_);
        return plat::kOk;
    }
    HResult TextDataStarted(std::uint64_t) override {
        ++progress_.PendingTexts;
        return plat::kOk;
    }
    HResult BookMark(std::uint64_t, std::uint32_t) override { return plat::kOk; }
    HResult WordPosition(std::uint64_t, std::uint32_t) override { return plat::kOk; }

private:
    Sapi4Progress& progress_;
};

// Everything a started voice holds; problem keeps the reason the last start failed.
struct KmSapi4State {
    plat::IAudioMultiMediaDevice* audio = nullptr;
    plat::ITTSEnumA* enumerator = nullptr;
    plat::ITTSCentralA* engine = nullptr;
    plat::TtsModeInfo mode;
    TTSNotifySink* notifySink = nullptr;
    TTSBufNotifySink* bufSink = nullptr;
    // The cookie Register returns, handed back to UnRegister in CloseSapi4Voice.
    std::uint32_t registration = 0;
    int voice = 0;
    Sapi4Progress progress;
    std::string problem;
};

// A function-local static, made on first use and shared by every function of this file.
KmSapi4State& Sapi4() {
    static KmSapi4State state;
    return state;
}

// The engine may change the current folder while it starts; it is set back on every way out.
class CurrentFolderKept {
public:
    // When the current folder cannot be read, error_ is set and the destructor restores nothing.
    CurrentFolderKept() { folder_ = std::filesystem::current_path(error_); }
    ~CurrentFolderKept() {
        if (!error_) std::filesystem::current_path(folder_, error_);
    }

private:
    std::filesystem::path folder_;
    std::error_code error_;
};

template <class Interface>
bool Create(const Guid& classId, Interface*& object) {
    return plat::Succeeded(plat::CoCreateInstance(classId, plat::kContextAll, Interface::kIid,
                                                  reinterpret_cast<void**>(&object)));
}

// Used when a start fails after the enumerator's AddRef: the enumerator is released twice,
// balancing that reference.
void ReleaseEngineObjects(KmSapi4State& s) {
    plat::ReleaseAndClear(s.audio);
    if (s.enumerator) s.enumerator->Release();  // the extra reference
    plat::ReleaseAndClear(s.enumerator);
    plat::ReleaseAndClear(s.engine);
}

// Steps through the engine modes as many times as the voice number says; the mode last fetched
// stays when the enumerator runs out first.
bool SelectEngineMode(KmSapi4State& s, int voice) {
    // Example: voice 3 with two modes installed fetches mode 1, then mode 2; the third Next
    // fetches nothing at i = 2, so mode 2 stays and is selected.
    for (int i = 0; i < voice; ++i) {
        plat::TtsModeInfo mode;
        std::uint32_t fetched = 0;
        if (!plat::Succeeded(s.enumerator->Next(1, &mode, &fetched))) return false;
        if (fetched == 1)
            s.mode = mode;
        else if (i == 0)
            return false;  // not one engine installed
    }
    return plat::Succeeded(s.enumerator->Select(s.mode.modeId, &s.engine, s.audio));
}

// Only the notify sink is registered here; the buffer sink goes with each TextData call. On
// failure both sinks and the engine objects are released, so the caller only records the problem.
bool RegisterSinks(KmSapi4State& s) {
    s.bufSink = new TTSBufNotifySink(s.progress);
    s.notifySink = new TTSNotifySink(s.progress);
    if (plat::Succeeded(
            s.engine->Register(s.notifySink, plat::ITTSNotifySinkA::kIid, &s.registration)))
        return true;
    plat::ReleaseAndClear(s.bufSink);
    plat::ReleaseAndClear(s.notifySink);
    ReleaseEngineObjects(s);
    return false;
}

void ApplyAttributes(KmSapi4State& s, int speed, int pitch) {
    plat::ITTSAttributesA* attributes = nullptr;
    if (!plat::Succeeded(s.engine->QueryInterface(plat::ITTSAttributesA::kIid,
                                                  reinterpret_cast<void**>(&attributes))))
        return;
    // A negative value would wrap round to the fastest rate or the highest pitch: like 0, it
    // leaves the engine's own.
    if (speed > 0) attributes->SpeedSet(static_cast<std::uint32_t>(speed));
    // Pitch is clamped to 16 bits: 70000 becomes 65535.
    if (pitch > 0) attributes->PitchSet(static_cast<std::uint16_t>(std::min(pitch, 0xFFFF)));
    attributes->Release();
}

// True for the blank and every byte below it; bytes above 127 stay because the byte is taken as
// unsigned.
bool IsBlankOrControl(unsigned char c) {
    return c <= ' ';
}

// Example: "\t hi \r\n" gives "hi"; a text of blanks alone gives the empty string.
std::string Trimmed(const std::string& text) {
    std::size_t first = 0, last = text.size();
    while (first < last && IsBlankOrControl(static_cast<unsigned char>(text[first]))) ++first;
    while (last > first && IsBlankOrControl(static_cast<unsigned char>(text[last - 1]))) --last;
    return text.substr(first, last - first);
}

}  // namespace

bool StartSapi4Voice(int voice, int speed, int pitch) {
    KmSapi4State& s = Sapi4();
    // Voice 0 means the first voice: with 0, SelectEngineMode would fetch no mode at all.
    if (voice == 0) voice = 1;
    // Taken before the sinks are registered, so their first notification already has a window to
    // wake.
    s.progress.window = ConsoleWindowHandle();
    s.problem.clear();
    CurrentFolderKept folder;
    if (!Create(plat::kClsidMMAudioDest, s.audio)) {
        s.problem = "no audio destination";
        return false;
    }
    if (!Create(plat::kClsidTTSEnumerator, s.enumerator)) {
        s.problem = "its speech library is not installed or cannot start";
        plat::ReleaseAndClear(s.audio);
        return false;
    }
    // Both ReleaseEngineObjects and CloseSapi4Voice release the enumerator twice to balance this.
    s.enumerator->AddRef();
    // Mode counting starts from the first mode on every start.
    s.enumerator->Reset();
    if (!SelectEngineMode(s, voice)) {
        s.problem = "no engine mode can be selected for voice " + std::to_string(voice);
        ReleaseEngineObjects(s);
        return false;
    }
    if (!RegisterSinks(s)) {
        s.problem = "the engine refuses the notification sinks";
        return false;
    }
    s.voice = voice;
    // Attributes are applied only after a complete start; if they cannot be set, the start still
    // succeeds.
    ApplyAttributes(s, speed, pitch);
    return true;
}

void SpeakSapi4Voice(const std::string& text) {
    KmSapi4State& s = Sapi4();
    std::string words = Trimmed(text);
    if (words.empty()) return;
    // A lone digit is sent with a full stop after it: "7" becomes "7.".
    if (words.size() == 1 && words[0] >= '0' && words[0] <= '9') words += '.';
    // Nothing is spoken when there is no engine, or when a waiting key is set to stop the sound.
    if (!s.engine || (WaveOutputSwitches().KeyStopsWave && KeyAvailable())) return;
    if (s.progress.PendingTexts > 0) DelayMs(20);
    // The transfer buffer holds 64000 bytes; a longer text goes in pieces, cut at a blank where
    // one is near, so that nothing of it is lost.
    constexpr std::size_t kPiece = 63999;
    // Example: a 100000-byte text whose last blank before 63999 is at 63990 sends 63991 bytes,
    // that blank included, and continues at 63991. With no blank after at, the cut is made at
    // exactly 63999.
    for (std::size_t at = 0; at < words.size();) {
        std::size_t length = std::min(kPiece, words.size() - at);
        if (at + length < words.size()) {
            std::size_t blank = words.rfind(' ', at + length);
            if (blank != std::string::npos && blank > at) length = blank - at + 1;
        }
        std::string piece = words.substr(at, length);
        // The size counts the terminating null that c_str supplies.
        plat::TextBuffer buffer{piece.c_str(), static_cast<std::uint32_t>(piece.size() + 1)};
        if (!plat::Succeeded(s.engine->TextData(plat::kCharsetText, 0, buffer, s.bufSink,
                                                plat::ITTSBufNotifySink::kIid))) {
            // A refused piece stops the voice and drops the pieces after it.
            StopSapi4Voice();
            return;
        }
        at += length;
    }
}

// With checkTextOnly, audio still playing after the last text has ended does not count as busy.
bool Sapi4VoiceBusy(bool checkTextOnly) {
    const Sapi4Progress& p = Sapi4().progress;
    if (checkTextOnly) return p.PendingTexts > 0;
    return p.PendingTexts > 0 || p.AudioPlaying;
}

void StopSapi4Voice() {
    KmSapi4State& s = Sapi4();
    // The audio is reset only while it plays and an engine exists; both counters are cleared
    // either way, so the voice reports idle at once.
    if (s.progress.AudioPlaying && s.engine) {
        DelayMs(50);
        s.engine->AudioReset();
        DelayMs(150);
    }
    s.progress.AudioPlaying = false;
    s.progress.PendingTexts = 0;
}

// The notify sink is unregistered with its cookie before its release, and the engine is released
// last.
void CloseSapi4Voice() {
    KmSapi4State& s = Sapi4();
    plat::ReleaseAndClear(s.audio);
    if (s.enumerator) s.enumerator->Release();
    plat::ReleaseAndClear(s.enumerator);
    plat::ReleaseAndClear(s.bufSink);
    if (s.notifySink) {
        if (s.engine) s.engine->UnRegister(s.registration);
        plat::ReleaseAndClear(s.notifySink);
    }
    plat::ReleaseAndClear(s.engine);
}

const std::string& Sapi4StartProblem() {
    return Sapi4().problem;
}

// Clears only the progress counters; the engine objects are left as they are.
void StartKmSapi4Unit() {
    KmSapi4State& s = Sapi4();
    s.progress.PendingTexts = 0;
    s.progress.AudioPlaying = false;
}
