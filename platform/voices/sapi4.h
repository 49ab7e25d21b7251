// The platform's SAPI 4 text-to-speech interfaces (ANSI variants), as the SAPI 4 voice calls
// them: the multimedia audio destination, the engine enumerator, the engine ("central") and its
// attributes, and the two notification sinks that a client implements.
#pragma once
#include <cstdint>

#include "platform/voices/com.h"

namespace plat {

constexpr Guid kClsidMMAudioDest = MakeGuid("{CB96B400-C743-11CD-80E5-00AA003E4B50}");
constexpr Guid kClsidTTSEnumerator = MakeGuid("{D67C0280-C743-11CD-80E5-00AA003E4B50}");

// An engine mode as the enumerator describes it; the client uses only modeId.
struct TtsModeInfo {
    Guid engineId;
    Guid modeId;
    char modeName[262] = {};
    char speaker[262] = {};
    std::uint16_t languageId = 0;
};

constexpr std::uint32_t kCharsetText = 0;  // plain text, not phonemes

struct IAudioMultiMediaDevice : IUnknown {
    static constexpr Guid kIid = MakeGuid("{B68AD320-C743-11CD-80E5-00AA003E4B50}");
    virtual HResult DeviceNumGet(std::uint32_t* device) = 0;
    virtual HResult DeviceNumSet(std::uint32_t device) = 0;
};

struct ITTSNotifySinkA : IUnknown {
    static constexpr Guid kIid = MakeGuid("{05EB6C6F-DBAB-11CD-B3CA-00AA0047BA4F}");
    virtual HResult AttribChanged(std::uint32_t attribute) = 0;
    virtual HResult AudioStart(std::uint64_t timeStamp) = 0;
    virtual HResult AudioStop(std::uint64_t timeStamp) = 0;
    virtual HResult Visual(std::uint64_t timeStamp, char phoneme, char englishPhoneme,
                           std::uint32_t hints, const void* mouth) = 0;
};

struct ITTSBufNotifySink : IUnknown {
    static constexpr Guid kIid = MakeGuid("{E4963D40-C743-11CD-80E5-00AA003E4B50}");
    virtual HResult TextDataDone(std::uint64_t timeStamp, std::uint32_t flags) = 0;
    virtual HResult TextDataStarted(std::uint64_t timeStamp) = 0;
    virtual HResult BookMark(std::uint64_t timeStamp, std::uint32_t mark) = 0;
    virtual HResult WordPosition(std::uint64_t timeStamp, std::uint32_t byteOffset) = 0;
};

// Text given with its size in bytes (the terminating zero included).
struct TextBuffer {
    const void* data = nullptr;
    std::uint32_t size = 0;
};

struct ITTSCentralA : IUnknown {
    static constexpr Guid kIid = MakeGuid("{05EB6C6A-DBAB-11CD-B3CA-00AA0047BA4F}");
    // Queues the text and returns at once; the sink (of interface notifyIid) hears its progress.
    virtual HResult TextData(std::uint32_t charset, std::uint32_t flags, TextBuffer text,
                             IUnknown* notify, const Guid& notifyIid) = 0;
    virtual HResult AudioPause() = 0;
    virtual HResult AudioResume() = 0;
    // Silences the engine and discards every queued text.
    virtual HResult AudioReset() = 0;
    virtual HResult Register(IUnknown* notify, const Guid& notifyIid, std::uint32_t* key) = 0;
    virtual HResult UnRegister(std::uint32_t key) = 0;
};

struct ITTSAttributesA : IUnknown {
    static constexpr Guid kIid = MakeGuid("{0FD6E2A1-E77D-11CD-B3CA-00AA0047BA4F}");
    virtual HResult PitchGet(std::uint16_t* pitch) = 0;
    virtual HResult PitchSet(std::uint16_t pitch) = 0;
    virtual HResult SpeedGet(std::uint32_t* speed) = 0;
    virtual HResult SpeedSet(std::uint32_t speed) = 0;
};

struct ITTSEnumA : IUnknown {
    static constexpr Guid kIid = MakeGuid("{05EB6C6D-DBAB-11CD-B3CA-00AA0047BA4F}");
    // Gives up to count modes; kFalse when fewer were left. fetched may be null.
    virtual HResult Next(std::uint32_t count, TtsModeInfo* modes, std::uint32_t* fetched) = 0;
    virtual HResult Skip(std::uint32_t count) = 0;
    virtual HResult Reset() = 0;
    // Makes the engine of a mode, speaking to the audio destination given.
    virtual HResult Select(const Guid& modeId, ITTSCentralA** central, IUnknown* audio) = 0;
};

}  // namespace plat
