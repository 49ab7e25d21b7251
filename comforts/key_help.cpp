// The shared speech keys and key help.
#include "comforts/key_help.h"

#include "comforts/speech_history.h"
#include "comforts/speech_preferences.h"
#include "crt/crt.h"
#include "speech/speech.h"

namespace {

constexpr std::uint8_t kEsc = 27;
constexpr std::uint8_t kKeyHelpKey = 100;  // Ctrl+Shift+F7

struct SharedKey {
    std::uint8_t code;  // with Ctrl: F1 94 .. F8 101
    void (*run)();
    const char* description;
};

// Flips the help flag and announces the new state; it is reached from the shared key and, while
// help is on, from Esc.
void ToggleKeyHelp() {
    bool& on = KeyHelp().on;
    on = !on;
    SetKeysDescribed(on);
    SpeakText(on ? "ajuda de teclas ligada" : "ajuda de teclas desligada");
}

constexpr SharedKey kSharedKeys[] = {
    {94, RepeatLastSpoken, "repete a \xFAltima fala"},
    {95, StepBackInHistory, "volta uma fala no hist\xF3rico"},
    {96, StepForwardInHistory,
     "avan\xE7"
     "a uma fala no hist\xF3rico"},
    {97, CopyHeardEntry, "copia a fala ouvida"},
    {98, CycleReadingPunctuation, "muda a pontua\xE7\xE3o da leitura"},
    {99, CycleEchoMode, "muda o eco da digita\xE7\xE3o"},
    {kKeyHelpKey, ToggleKeyHelp, "liga e desliga a ajuda de teclas"},
    {101, CycleTypingPunctuation, "muda a pontua\xE7\xE3o do eco"},
};

const SharedKey* FindSharedKey(bool extended, std::uint8_t code, bool shift) {
    // Only extended codes with Shift held are shared keys; the same F-key code without Shift is
    // left to the place.
    if (!extended || !shift) return nullptr;
    for (const SharedKey& key : kSharedKeys)
        if (key.code == code) return &key;
    return nullptr;
}

void Describe(const KeyDescription& description) {
    SpeakText(description.text);
    // A negative character means the description has no character to spell after its text.
    if (description.character >= 0)
        SpeakCharacter(static_cast<std::uint8_t>(description.character));
}

}  // namespace

KeyHelpState& KeyHelp() {
    static KeyHelpState state;
    return state;
}

bool TakeSharedOrHelpKey(bool extended, std::uint8_t code, bool shift, KeyDescriber describe) {
    const SharedKey* shared = FindSharedKey(extended, code, shift);
    // With help off, a shared key runs and is reported taken, and any other key returns false for
    // the place to handle.
    if (!KeyHelp().on) {
        if (shared) shared->run();
        return shared != nullptr;
    }
    // With help on, every key is taken so nothing acts: Esc or the help key turns help off, a
    // shared key speaks its description, and any other key asks the place's describer.
    if ((shared && shared->code == kKeyHelpKey) || (!extended && code == kEsc)) {
        ToggleKeyHelp();
    } else if (shared) {
        SpeakText(shared->description);
    } else {
        Describe(describe(extended, code));
    }
    return true;
}
