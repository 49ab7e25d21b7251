// Loading the speech preferences from KELMAR.INI, and the keys that change them.
#include "comforts/speech_preferences.h"

#include <iostream>
#include <string>

#include "braille/braille_display.h"
#include "comforts/punctuation.h"
#include "comforts/typing_echo.h"
#include "platform/os/cp1252.h"
#include "speech/config.h"
#include "speech/speech.h"

namespace {

// KELMAR.INI section and key names; values are written back in upper case under these same keys.
constexpr char kSection[] = "FALA";
constexpr char kReadingKey[] = "PONTUACAO";
constexpr char kTypingKey[] = "PONTUACAOECO";
constexpr char kEchoKey[] = "ECO";

struct SpeechPreferencesState {
    // Set before anything is read, so LoadSpeechPreferences reads the file at most once per
    // process, even when a value is unknown.
    bool loaded = false;
};

SpeechPreferencesState& State() {
    static SpeechPreferencesState state;
    return state;
}

std::string Upper(const char* word) {
    return UpperCaseLatin1(word);
}

// `outcome` tells what holds instead.
void Unknown(const char* key, const std::string& value, const std::string& outcome) {
    // The INI value is CP1252 text, converted to UTF-8 only for this warning on standard error.
    std::cerr << "KELMAR.INI: [" << kSection << "] " << key << "=" << plat::Cp1252ToUtf8(value)
              << " is not a known value; " << outcome << "\n";
}

// The phrase for a warning: for example, with the echo mode at "caracteres" it gives "CARACTERES
// is kept".
std::string Kept(const char* word) {
    return Upper(word) + " is kept";
}

// True when the file names a level. `unnamed` tells what holds when it names none.
bool LoadLevel(const char* key, PunctuationLevel& level, const std::string& unnamed) {
    // A missing or empty key returns false without a warning; only a value that is present but not
    // a level word is reported.
    const std::string value = ReadConfigValue(kSection, key);
    if (value.empty()) return false;
    if (PunctuationLevelFromWord(value, level)) return true;
    Unknown(key, value, unnamed);
    return false;
}

void LoadEchoMode(EchoMode& mode) {
    const std::string value = ReadConfigValue(kSection, kEchoKey);
    if (!value.empty() && !EchoModeFromWord(value, mode))
        Unknown(kEchoKey, value, Kept(EchoModeWord(mode)));
}

// Says and flashes the same text, then stores the upper-cased word so the choice survives the next
// start.
void SayAndKeep(const std::string& said, const char* key, const char* word) {
    SpeakText(said + word);
    braille::FlashNotice(said + word);
    WriteConfigValue(kSection, key, Upper(word));
}

}  // namespace

void LoadSpeechPreferences() {
    if (State().loaded) return;
    State().loaded = true;
    PunctuationState& p = PunctuationSettings();
    // readingChosen is true only when the file names a valid level; otherwise each voice keeps its
    // own sign reading.
    p.readingChosen =
        LoadLevel(kReadingKey, p.reading, "no level is chosen: each voice reads signs its own way");
    // Kept() runs before LoadLevel, so the warning names the typing level that held before the
    // file was read.
    LoadLevel(kTypingKey, p.typing, Kept(PunctuationLevelWord(p.typing)));
    LoadEchoMode(TypingEcho().mode);
}

// The announcements carry no sign: at the level "all" a colon would be named.
void CycleReadingPunctuation() {
    // Once the user cycles, a level is chosen even if KELMAR.INI named none, so the voice's own
    // reading no longer applies.
    PunctuationSettings().readingChosen = true;
    PunctuationLevel& level = PunctuationSettings().reading;
    level = NextPunctuationLevel(level);
    SayAndKeep("pontua\xE7\xE3o ", kReadingKey, PunctuationLevelWord(level));
}

void CycleTypingPunctuation() {
    PunctuationLevel& level = PunctuationSettings().typing;
    level = NextPunctuationLevel(level);
    SayAndKeep("pontua\xE7\xE3o do eco ", kTypingKey, PunctuationLevelWord(level));
}

void CycleEchoMode() {
    EchoMode& mode = TypingEcho().mode;
    mode = NextEchoMode(mode);
    SayAndKeep("eco ", kEchoKey, EchoModeWord(mode));
}
