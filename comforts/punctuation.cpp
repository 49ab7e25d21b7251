// The punctuation levels over the sign table, and the text an external voice is given.
#include "comforts/punctuation.h"

#include <cstring>
#include <iterator>

#include "platform/os/cp1252.h"

namespace {

constexpr const char kSentenceMarks[] = ".,;:!?";
constexpr int kRunNamed = 4;  // the diphone voice clicks for the rest of a run

constexpr const char* kLevelWords[] = {"nenhuma", "alguma", "maioria", "toda"};

bool IsSentenceMark(std::uint8_t c) {
    return c != 0 && std::strchr(kSentenceMarks, static_cast<char>(c)) != nullptr;
}

bool IsWordByte(std::uint8_t c) {
    return c > ' ' && !IsSign(c);
}

// guarda-chuva: the hyphen joins two words and is not read.
bool JoinsWords(const std::string& text, std::size_t i) {
    return text[i] == '-' && i > 0 && i + 1 < text.size() &&
           IsWordByte(static_cast<std::uint8_t>(text[i - 1])) &&
           IsWordByte(static_cast<std::uint8_t>(text[i + 1]));
}

// The name stands as a word of its own between the words around it.
void AppendName(std::string& spoken, std::uint8_t c, char next) {
    if (!spoken.empty() && spoken.back() != ' ') spoken += ' ';
    spoken += SignName(c);
    if (next != ' ') spoken += ' ';
}

}  // namespace

PunctuationState& PunctuationSettings() {
    static PunctuationState state;
    return state;
}

bool IsSign(std::uint8_t c) {
    return SignName(c) != nullptr;
}

bool SignNamed(std::uint8_t c, PunctuationLevel level) {
    return !IsSign(c) || SignNamedAt(c, level);
}

const char* PunctuationLevelWord(PunctuationLevel level) {
    return kLevelWords[static_cast<int>(level)];
}

bool PunctuationLevelFromWord(const std::string& word, PunctuationLevel& level) {
    for (std::size_t i = 0; i < std::size(kLevelWords); ++i) {
        if (plat::EqualIgnoringCase(word, kLevelWords[i]) || word == std::to_string(i)) {
            level = static_cast<PunctuationLevel>(i);
            return true;
        }
    }
    return false;
}

PunctuationLevel NextPunctuationLevel(PunctuationLevel level) {
    return static_cast<PunctuationLevel>((static_cast<int>(level) + 1) % std::size(kLevelWords));
}

std::string TextForVoiceAtLevel(const std::string& text, PunctuationLevel level) {
    std::string spoken;
    int run = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        run = i > 0 && text[i - 1] == text[i] ? run + 1 : 0;
        if (!IsSign(c) || JoinsWords(text, i)) {
            spoken += text[i];
            continue;
        }
        const bool named = SignNamedAt(c, level);
        if (named && run < kRunNamed)
            AppendName(spoken, c, i + 1 < text.size() ? text[i + 1] : ' ');
        // A mark that ends a clause stays after its name too, for the pause it makes; inside a
        // number (3,14) it would only break the number.
        const bool ends = i + 1 == text.size() || text[i + 1] == ' ';
        if (IsSentenceMark(c) && (!named || ends)) {
            if (named && !spoken.empty() && spoken.back() == ' ') spoken.pop_back();
            spoken += text[i];
        } else if (!named)
            spoken += ' ';
    }
    return spoken;
}

bool SignSoundedAtReadingLevel(std::uint8_t c) {
    const PunctuationState& p = PunctuationSettings();
    return !p.readingChosen || SignNamed(c, p.reading);
}

std::string TextForVoiceAtReadingLevel(const std::string& text, bool loneSign) {
    const PunctuationState& p = PunctuationSettings();
    if (!p.readingChosen) return text;
    return TextForVoiceAtLevel(text, loneSign ? PunctuationLevel::All : p.reading);
}
