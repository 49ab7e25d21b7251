// The echo of typing, in the mode the user chose.
#include "comforts/typing_echo.h"

#include <iterator>

#include "comforts/punctuation.h"
#include "platform/os/cp1252.h"
#include "speech/speech.h"
#include "speech/startup.h"

namespace {

// Indexed by the EchoMode value, so this order must match the enum: EchoModeWord, EchoModeFromWord
// and NextEchoMode all depend on it.
constexpr const char* kModeWords[] = {"caracteres", "palavras", "ambos", "nenhum"};

bool SaysCharacters(EchoMode mode) {
    return mode == EchoMode::Characters || mode == EchoMode::Both;
}

bool SaysWords(EchoMode mode) {
    return mode == EchoMode::Words || mode == EchoMode::Both;
}

bool SignEchoed(std::uint8_t c) {
    return IsSign(c) && SignNamed(c, PunctuationSettings().typing);
}

void EchoWord(const std::string& wordBefore) {
    if (SaysWords(TypingEcho().mode) && !wordBefore.empty()) SpeakText(wordBefore);
}

}  // namespace

TypingEchoState& TypingEcho() {
    static TypingEchoState state;
    return state;
}

const char* EchoModeWord(EchoMode mode) {
    return kModeWords[static_cast<int>(mode)];
}

bool EchoModeFromWord(const std::string& word, EchoMode& mode) {
    for (std::size_t i = 0; i < std::size(kModeWords); ++i) {
        // Also accepts the mode's number, so "2" gives Both.
        if (plat::EqualIgnoringCase(word, kModeWords[i]) || word == std::to_string(i)) {
            mode = static_cast<EchoMode>(i);
            return true;
        }
    }
    return false;
}

EchoMode NextEchoMode(EchoMode mode) {
    // Wraps after the last word: None (3) + 1 = 4, and 4 % 4 = 0 gives Characters.
    return static_cast<EchoMode>((static_cast<int>(mode) + 1) % std::size(kModeWords));
}

bool IsWordByte(std::uint8_t c) {
    // Control bytes, space, DEL, the no-break space 0xA0 and signs all end a word.
    return c > ' ' && c != 0x7F && c != 0xA0 && !IsSign(c);
}

void EchoTypedCharacter(std::uint8_t c, const std::string& wordBefore) {
    if (!SpeechSettings().EchoTyping) return;
    const EchoMode mode = TypingEcho().mode;
    // A byte that ends a word first says the finished word, so it is heard before the character
    // itself.
    if (!IsWordByte(c)) EchoWord(wordBefore);
    // In Characters or Both, every non-sign is said and signs only when the typing level names
    // them; in Words only named signs are said; None says nothing.
    const bool said =
        SaysCharacters(mode) ? !IsSign(c) || SignEchoed(c) : SaysWords(mode) && SignEchoed(c);
    if (said) SpeakCharacter(c);
}

void EchoLineEnd(const std::string& wordBefore) {
    // Enter says only the finished word, never a character.
    if (SpeechSettings().EchoTyping) EchoWord(wordBefore);
}
