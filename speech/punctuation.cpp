// The punctuation levels: which signs each level names (the table is in docs/configuration.md,
// and has to stay the same as the one here).
#include "speech/punctuation.h"

#include <cstring>
#include <iterator>

#include "platform/os/cp1252.h"

namespace {

// The signs a level adds to the one below it; "all" adds every other sign.
constexpr const char kSomeSigns[] =
    "#$%&*+/<=>@\\^_|~"
    "\x80\xA2\xA3\xA5\xA7\xA9\xAE\xB0\xB1\xD7\xF7";  // € ¢ £ ¥ § © ® ° ± × ÷
constexpr const char kMostSigns[] =
    "\"'()[]{}-!?`"
    "\xAB\xBB\xBF\xA1\x91\x92\x93\x94\x96\x97\x95\x85";  // « » ¿ ¡ ‘ ’ “ ” – — • …
constexpr const char kSentenceMarks[] = ".,;:!?";

constexpr const char* kLevelWords[] = {"nenhuma", "alguma", "maioria", "toda"};

// Letters of the code page above 127: the accented ones, š œ ž Ÿ ª µ º and ƒ.
bool IsHighLetter(std::uint8_t c) {
    if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
    switch (c) {
        case 0x83:
        case 0x8A:
        case 0x8C:
        case 0x8E:
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:
        case 0xAA:
        case 0xB5:
        case 0xBA:
            return true;
        default:
            return false;
    }
}

bool In(const char* signs, std::uint8_t c) {
    return c != 0 && std::strchr(signs, static_cast<char>(c)) != nullptr;
}

}  // namespace

PunctuationState& PunctuationSettings() {
    static PunctuationState state;
    return state;
}

bool IsSign(std::uint8_t c) {
    if (c <= ' ' || c == 0x7F || c == 0xA0) return false;
    if (c < 0x80)
        return !((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'));
    return !IsHighLetter(c);
}

bool SignNamed(std::uint8_t c, PunctuationLevel level) {
    if (!IsSign(c)) return true;
    switch (level) {
        case PunctuationLevel::None:
            return false;
        case PunctuationLevel::Some:
            return In(kSomeSigns, c);
        case PunctuationLevel::Most:
            return In(kSomeSigns, c) || In(kMostSigns, c);
        case PunctuationLevel::All:
            break;
    }
    return true;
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
    std::string spoken = text;
    for (char& ch : spoken) {
        const auto c = static_cast<std::uint8_t>(ch);
        if (!SignNamed(c, level) && !In(kSentenceMarks, c)) ch = ' ';
    }
    return spoken;
}
