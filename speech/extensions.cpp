// The seam's defaults: with nothing filled in, every sign is sounded, an external voice gets the
// text as it stands, each typed character is echoed and no key is taken.
#include "speech/extensions.h"

#include "speech/speech.h"
#include "speech/startup.h"

SpeechExtensions& Extensions() {
    static SpeechExtensions extensions;
    return extensions;
}

// A listener that is already in a slot counts as added and is not stored again, so it is told once
// for each spoken call.
bool AddSaidListener(SaidListener listener) {
    for (SaidListener slot : Extensions().listeners)
        if (slot == listener) return true;
    // The listener goes in the first empty slot; when all kMaxListeners slots are full, nothing is
    // stored and the result is false.
    for (SaidListener& slot : Extensions().listeners) {
        if (slot != nullptr) continue;
        slot = listener;
        return true;
    }
    return false;
}

// The counter goes up even when the call returns early, so the destructor's decrement always
// balances it. Only the scope that finds depth at 0 tells the listeners; a prompt spoken inside a
// SpeakText sees 1 and stays silent.
SpokenScope::SpokenScope(SpokenKind kind, const std::string& said) {
    if (Extensions().depth++ != 0) return;
    for (SaidListener listener : Extensions().listeners)
        if (listener != nullptr) listener(kind, said);
}

SpokenScope::~SpokenScope() {
    --Extensions().depth;
}

// With no hook filled in, the key is not taken and the place acts on it.
bool TakeExtensionKey(bool extended, std::uint8_t code, bool shift, KeyDescriber describe) {
    const SpeechExtensions& x = Extensions();
    return x.takeKey != nullptr && x.takeKey(extended, code, shift, describe);
}

bool SignSounded(std::uint8_t c) {
    return Extensions().signSounded == nullptr || Extensions().signSounded(c);
}

std::string TextForExternalVoice(const std::string& text, bool loneSign) {
    const SpeechExtensions& x = Extensions();
    return x.textForVoice == nullptr ? text : x.textForVoice(text, loneSign);
}

// A filled hook replaces the default echo entirely. Without one, the character alone is spoken,
// and only while EchoTyping is on; wordBefore is then unused.
void EchoTyped(std::uint8_t c, const std::string& wordBefore) {
    if (Extensions().echoTyped != nullptr) {
        Extensions().echoTyped(c, wordBefore);
    } else if (SpeechSettings().EchoTyping) {
        SpeakCharacter(c);
    }
}

// With no hook, Enter has no echo.
void EchoEnter(const std::string& wordBefore) {
    if (Extensions().echoLineEnd != nullptr) Extensions().echoLineEnd(wordBefore);
}

void TellSpeechStarted() {
    if (Extensions().speechStarted != nullptr) Extensions().speechStarted();
}
