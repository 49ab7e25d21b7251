// The platform's SAPI 5 automation interfaces, as the SAPI 5 voices call them: the voice
// (`ISpeechVoice`) and its list of voice tokens. Text is bytes in Windows-1252, as everywhere in
// the system.
#pragma once
#include <string>

#include "platform/voices/com.h"
#include "platform/voices/waitable_event.h"

namespace plat {

// The voice class of the standard speech object library, and of the second one.
constexpr Guid kClsidSpVoice = MakeGuid("{96749377-3391-11D2-9EE3-00C04F797396}");
constexpr Guid kClsidSpVoice54 = MakeGuid("{D941651C-44E6-4C17-BADF-C36826FC3424}");

// Speak flags.
constexpr long kSpeakAsync = 1;
constexpr long kSpeakPurgeBeforeSpeak = 2;
constexpr long kSpeakIsNotXml = 16;
constexpr long kEventsAll = 33790;

struct ISpeechObjectToken : IUnknown {
    static constexpr Guid kIid = MakeGuid("{C74A3ADC-B727-4500-A84A-B526721C8B8C}");
    virtual HResult GetDescription(long locale, std::string* description) = 0;
};

struct ISpeechObjectTokens : IUnknown {
    static constexpr Guid kIid = MakeGuid("{9285B776-2E7B-4BC0-B53E-580EB6FA967F}");
    virtual HResult Count(long* count) = 0;
    // index from 0
    virtual HResult Item(long index, ISpeechObjectToken** token) = 0;
};

struct ISpeechVoice : IUnknown {
    static constexpr Guid kIid = MakeGuid("{269316D8-57BD-11D2-9EEE-00C04F797396}");
    virtual HResult PutEventInterests(long interests) = 0;
    virtual HResult GetVoices(const std::string& required, const std::string& optional,
                              ISpeechObjectTokens** tokens) = 0;
    virtual HResult PutVoice(ISpeechObjectToken* token) = 0;
    // -10 (slowest) to 10 (fastest); values outside are refused.
    virtual HResult PutRate(long rate) = 0;
    // Queues (kSpeakAsync) or speaks the text; kSpeakPurgeBeforeSpeak first silences the voice
    // and empties its queue.
    virtual HResult Speak(const std::string& text, long flags, long* streamNumber) = 0;
    // An event set while the voice has nothing left to say.
    virtual HResult SpeakCompleteEvent(EventHandle* handle) = 0;
};

}  // namespace plat
