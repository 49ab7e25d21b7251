// The entry points of the synthesizer library (mbrola.h says what each does). One synthesizer
// per process, as callers expect: the state lives in one struct here.
#include <algorithm>
#include <cstring>
#include <exception>
#include <new>
#include <string>
#include <string_view>

#include "mbrola.h"
#include "phoneme_line.h"
#include "synthesis.h"
#include "voice_database.h"

namespace {

enum ErrorCode {
    kNoError = 0,
    kBadDatabase = 1,
    kBadLine = 2,
    kMissingDiphone = 3,
    kNotReady = 4,
    kBadType = 5
};

struct MbrolaLibrary {
    mbr::VoiceDatabase db;
    bool ready = false;
    mbr::Synthesis synthesis;
    int lastError = kNoError;
    std::string lastErrorText;
    int noError = 0;
    float volume = 1.0f;
};

MbrolaLibrary& Lib() {
    static MbrolaLibrary lib;
    return lib;
}

void Fail(int code, std::string text) {
    Lib().lastError = code;
    Lib().lastErrorText = std::move(text);
}

// Fail for the exception handlers, where even copying the text may fail.
void NoteFailure(int code, const char* text) noexcept {
    Lib().lastError = code;
    try {
        Lib().lastErrorText = text;
    } catch (...) {
        Lib().lastErrorText.clear();
    }
}

// A warning the synthesis left behind (a missing diphone).
void TakeWarning() {
    MbrolaLibrary& l = Lib();
    if (l.synthesis.warning.empty()) return;
    l.lastErrorText = l.synthesis.warning;
    if (l.noError == 0) l.lastError = kMissingDiphone;
    l.synthesis.warning.clear();
}

void WriteLine(std::string_view line) {
    MbrolaLibrary& l = Lib();
    mbr::PhonemeLine phoneme;
    std::string error;
    switch (mbr::ParsePhonemeLine(line, phoneme, error)) {
        case mbr::LineKind::kPhoneme:
            mbr::AddPhoneme(l.synthesis, phoneme);
            mbr::Advance(l.synthesis);
            break;
        case mbr::LineKind::kFlush:
            mbr::FlushSynthesis(l.synthesis);
            break;
        case mbr::LineKind::kBad:
            Fail(kBadLine, error);
            break;
        default:
            break;
    }
    TakeWarning();
}

constexpr char kVersion[] = "kelmar diphone synthesizer 1.0";

int CopyText(std::string_view text, char* buffer, int length) noexcept {
    if (buffer == nullptr || length <= 0) return 0;
    std::size_t n = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = 0;
    return static_cast<int>(n);
}

// Every entry point runs through here: no C++ exception may cross into a C caller (it would end
// the host program). What was thrown becomes the error code and its text, and the entry point
// gives `failed`.
template <typename Result, typename Body>
Result Guarded(Result failed, int code, Body body) noexcept {
    try {
        return body();
    } catch (const std::bad_alloc&) {
        NoteFailure(code, "out of memory");
    } catch (const std::exception& e) {
        NoteFailure(code, e.what());
    } catch (...) {
        NoteFailure(code, "internal error");
    }
    return failed;
}

template <typename Body>
void GuardedVoid(int code, Body body) noexcept {
    Guarded(0, code, [&] {
        body();
        return 0;
    });
}

// A phoneme built through the init_Phone calls; kept only for callers that use them.
struct PhoneRecord {
    mbr::PhonemeLine line;
};

}  // namespace

extern "C" int init_MBR(const char* databasePath) {
    close_MBR();
    const int result = Guarded(-1, kBadDatabase, [&] {
        MbrolaLibrary& l = Lib();
        std::string error;
        if (databasePath == nullptr || !mbr::LoadVoiceDatabase(databasePath, l.db, error)) {
            Fail(kBadDatabase, databasePath == nullptr ? "no database given" : error);
            return -1;
        }
        l.ready = true;
        l.synthesis = mbr::Synthesis{};
        l.synthesis.db = &l.db;
        l.synthesis.volume = l.volume;
        Fail(kNoError, "");
        return 0;
    });
    if (result < 0) close_MBR();  // nothing half loaded stays
    return result;
}

extern "C" int init_rename_MBR(const char* databasePath, const char* /*rename*/,
                               const char* /*clone*/) {
    return init_MBR(databasePath);
}

extern "C" void close_MBR() {
    MbrolaLibrary& l = Lib();
    l.ready = false;
    GuardedVoid(kNotReady, [&] {
        l.synthesis = mbr::Synthesis{};
        l.db = mbr::VoiceDatabase{};
    });
}

extern "C" int write_MBR(const char* text) {
    return Guarded(-1, kBadLine, [&] {
        if (!Lib().ready) {
            Fail(kNotReady, "no database loaded");
            return -1;
        }
        if (text == nullptr) return 0;
        std::string_view all(text);
        std::size_t at = 0;
        while (at <= all.size()) {
            std::size_t end = all.find('\n', at);
            if (end == std::string_view::npos) end = all.size();
            WriteLine(all.substr(at, end - at));
            at = end + 1;
        }
        return Lib().lastError == kNoError ? 1 : -1;
    });
}

extern "C" int flush_MBR() {
    return Guarded(-1, kBadLine, [] {
        if (!Lib().ready) return 0;
        mbr::FlushSynthesis(Lib().synthesis);
        TakeWarning();
        return 1;
    });
}

extern "C" int read_MBR(short* buffer, int wanted) {
    return Guarded(-1, kBadLine, [&] {
        if (!Lib().ready || buffer == nullptr || wanted <= 0) return 0;
        return static_cast<int>(
            mbr::ReadSamples(Lib().synthesis, buffer, static_cast<std::size_t>(wanted)));
    });
}

// Only 16-bit linear output (type 0) is made; other types read nothing.
extern "C" int readtype_MBR(char* buffer, int wanted, int type) {
    if (type != 0) {
        NoteFailure(kBadType, "only 16-bit linear output is made");
        return -1;
    }
    return read_MBR(reinterpret_cast<short*>(buffer), wanted);
}

extern "C" int reset_MBR() {
    return Guarded(-1, kNotReady, [] {
        mbr::ResetSynthesis(Lib().synthesis);
        Fail(kNoError, "");
        return 1;
    });
}

extern "C" int lastError_MBR() {
    return Lib().lastError;
}

extern "C" int lastErrorStr_MBR(char* buffer, int length) {
    return CopyText(Lib().lastErrorText, buffer, length);
}

extern "C" void setNoError_MBR(int noError) {
    Lib().noError = noError;
}

extern "C" int getNoError_MBR() {
    return Lib().noError;
}

// The voice is made at 16000 samples per second and is given at that rate only.
extern "C" void setFreq_MBR(int /*frequency*/) {}

extern "C" int getFreq_MBR() {
    return static_cast<int>(mbr::kVoiceRate);
}

extern "C" void setVolumeRatio_MBR(float ratio) {
    MbrolaLibrary& l = Lib();
    l.volume = std::clamp(ratio, 0.0f, 8.0f);
    l.synthesis.volume = l.volume;
}

extern "C" float getVolumeRatio_MBR() {
    return Lib().volume;
}

extern "C" int getVersion_MBR(char* buffer, int length) {
    return CopyText(kVersion, buffer, length);
}

extern "C" int getDatabaseInfo_MBR(char* buffer, int length, int index) {
    return Guarded(-1, kNotReady, [&] {
        const MbrolaLibrary& l = Lib();
        if (!l.ready || index != 0) return CopyText("", buffer, length);
        std::string info = std::to_string(l.db.diphones.size()) + " diphones at " +
                           std::to_string(l.db.rate) + " Hz";
        return CopyText(info, buffer, length);
    });
}

// Callers may hand in a parser of their own; lines are always read as phoneme lines here.
extern "C" void setParser_MBR(void* /*parser*/) {}

extern "C" void* init_Phone(const char* name, float milliseconds) {
    return Guarded<void*>(nullptr, kBadLine, [&]() -> void* {
        auto* phone = new PhoneRecord;
        phone->line.name = name != nullptr ? name : "_";
        phone->line.milliseconds =
            std::clamp(static_cast<double>(milliseconds), 0.0, mbr::kMaxPhonemeMs);
        return phone;
    });
}

extern "C" void reset_Phone(void* phone) {
    if (phone != nullptr) static_cast<PhoneRecord*>(phone)->line.points.clear();
}

extern "C" void close_Phone(void* phone) {
    delete static_cast<PhoneRecord*>(phone);
}

extern "C" void appendf0_Phone(void* phone, float percent, float hertz) {
    if (phone == nullptr) return;
    GuardedVoid(kBadLine, [&] {
        auto& points = static_cast<PhoneRecord*>(phone)->line.points;
        if (points.size() < mbr::kMaxPointsPerLine) points.push_back({percent, hertz});
    });
}
