// The one seam between the speech services, line editor and screen review and what the console
// adds beside them in comforts/ (the speech history, punctuation levels, echo modes, key help and
// the preferences that keep them). The rooms here never include comforts/: it fills this struct
// at its unit start. Left empty, speech, typing echo and keys are as they always were.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

// What a spoken call said. A time is "H:MM", a date "D/M/YYYY".
enum class SpokenKind { Text, Spelling, Prompt, Time, Date };
// Told the outermost thing each spoken call says (its number words and prompts are part of it).
using SaidListener = void (*)(SpokenKind kind, const std::string& said);

// What a key does, as key help says it: a text, and a character sounded after it (the key's own
// character, for keys that type one).
struct KeyDescription {
    std::string text;
    int character = -1;
};
// A place's own keys; `extended` is a pair 0, code.
using KeyDescriber = KeyDescription (*)(bool extended, std::uint8_t code);

struct SpeechExtensions {
    static constexpr std::size_t kMaxListeners = 4;
    // The speech history; a Braille display may flash what is said.
    SaidListener listeners[kMaxListeners] = {};
    int depth = 0;  // inside a spoken call: what it says in turn is part of it
    // The keys added in every place (line editor, review): true when the key was taken and the
    // place must not act on it. `describe` tells what the place's own keys do.
    bool (*takeKey)(bool extended, std::uint8_t code, bool shift, KeyDescriber describe) = nullptr;
    // Whether the diphone voice sounds a sign of a text (a lone sign always is).
    bool (*signSounded)(std::uint8_t c) = nullptr;
    // The text an external voice is given, from the text as natural reading left it.
    std::string (*textForVoice)(const std::string& text, bool loneSign) = nullptr;
    // The echo of a typed character and of Enter; without it typing echoes each character.
    void (*echoTyped)(std::uint8_t c, const std::string& wordBefore) = nullptr;
    void (*echoLineEnd)(const std::string& wordBefore) = nullptr;
    // At every start of speech, when the configuration is known.
    void (*speechStarted)() = nullptr;
};
// Owned by this module for the whole process.
SpeechExtensions& Extensions();
// False when every place is taken; a listener added again is told once.
bool AddSaidListener(SaidListener listener);

// Held for the length of one SpeakText, SpellText or SpeakPrompt (and a time or date): the
// outermost one is told to the listeners.
class SpokenScope {
public:
    SpokenScope(SpokenKind kind, const std::string& said);
    ~SpokenScope();
    SpokenScope(const SpokenScope&) = delete;
    SpokenScope& operator=(const SpokenScope&) = delete;
};

// The calls of the rooms into the seam, each falling back on the behaviour of old.
bool TakeExtensionKey(bool extended, std::uint8_t code, bool shift, KeyDescriber describe);
bool SignSounded(std::uint8_t c);
std::string TextForExternalVoice(const std::string& text, bool loneSign);
void EchoTyped(std::uint8_t c, const std::string& wordBefore);
void EchoEnter(const std::string& wordBefore);
void TellSpeechStarted();
