// Module uttsTonica.
#include "tts/stress.h"

#include <string>

#include "text/ansi_text.h"
#include "text/char_classes.h"

namespace tts {
namespace {

// The stress scan works on the lower-cased word.
constexpr ptbr::CharSet kAccentedVowels{
    "\xE0\xE1\xE2\xE3\xE9\xEA\xED\xF3\xF4\xF5\xFA"};  // àáâã éê í óôõ ú
constexpr ptbr::CharSet kPlainVowels{"aeiouwy\xFC"};

bool IsAccentedVowel(unsigned char c) {
    return kAccentedVowels.Has(c);
}
bool IsPlainVowel(unsigned char c) {
    return kPlainVowels.Has(c);
}
bool IsAEO(unsigned char c) {
    return c == 'a' || c == 'e' || c == 'o';
}
bool IsGQ(unsigned char c) {
    return c == 'g' || c == 'q';
}

bool IsTilde(unsigned char c) {
    return c == 0xE3 || c == 0xF5;  // ã õ
}

// States of the scan from the end of the word towards its start.
enum class Scan {
    Start,
    FinalS,
    FinalAEO,
    SeekPenult,
    PenultIU,
    UAfterFinal,
    PenultUI,
    FinalU,
    FinalI,
    FinalUI,
    FinalConsonant,
    FinalM,
    Stop
};

Scan Take(std::size_t& result, std::size_t p, Scan next) {
    result = p;
    return next;
}

// One step of the scan: the character at position p (1-based) may take the stress (result)
// and moves the scan to its next state.
Scan Step(Scan state, unsigned char c, std::size_t p, std::size_t& result) {
    switch (state) {
        case Scan::Start:
            if (IsAEO(c)) return Take(result, p, Scan::FinalAEO);
            if (c == 'i') return Take(result, p, Scan::FinalI);
            if (c == 'u') return Take(result, p, Scan::FinalU);
            if (c == 'm') return Scan::FinalM;
            if (c == 's') return Scan::FinalS;
            return Scan::FinalConsonant;
        case Scan::FinalS:
            // The plural of an -em word is written -ens: homens, viagens are stressed as
            // homem, viagem. Any other letter is read as at the end.
            if (c == 'n') return Scan::FinalM;
            return Step(Scan::Start, c, p, result);
        case Scan::FinalAEO:
            if (c == 'u') return Scan::UAfterFinal;
            if (IsPlainVowel(c)) return Take(result, p, Scan::Stop);
            return Scan::SeekPenult;
        case Scan::SeekPenult:
            if (IsAEO(c)) return Take(result, p, Scan::Stop);
            if (c == 'i' || c == 'u') return Take(result, p, Scan::PenultIU);
            return Scan::SeekPenult;
        case Scan::PenultIU:
            if (IsAEO(c) || IsTilde(c)) return Take(result, p, Scan::Stop);  // also cãibra
            if (c == 'u') return Scan::PenultUI;
            return Scan::Stop;
        case Scan::UAfterFinal:
            if (IsGQ(c)) return Take(result, p + 2, Scan::SeekPenult);
            return Take(result, p + 1, Scan::Stop);
        case Scan::PenultUI:
        case Scan::FinalUI:
            result = IsGQ(c) ? p + 2 : p + 1;
            return Scan::Stop;
        case Scan::FinalU:
            if (IsAEO(c) || c == 'i') result = p;
            return Scan::Stop;
        case Scan::FinalI:
            // The vowel of a final ai, ei, oi is stressed whatever stands before it
            // (nomeai, baseei, continuei, Paraguai).
            if (IsAEO(c)) return Take(result, p, Scan::Stop);
            if (c == 'u') return Scan::FinalUI;
            return Scan::Stop;
        case Scan::FinalConsonant:
            if (IsPlainVowel(c)) return Take(result, p, Scan::Stop);
            return Scan::FinalConsonant;
        case Scan::FinalM:
            if (c == 'i' || c == 'o' || c == 'u') return Take(result, p, Scan::Stop);
            if (c == 'a' || c == 'e') return Take(result, p, Scan::FinalAEO);
            return Scan::Start;
        case Scan::Stop:
            break;
    }
    return Scan::Stop;
}

// An i or u before m or n that closes its syllable (ainda, rainha, Coimbra, transeunte), and
// an i before such an r (cairmos, construirdes), is a vowel of its own, not the glide of a
// diphthong, and it keeps the stress.
bool BeforeClosingConsonant(const std::string& word, std::size_t p) {
    if (p + 2 > word.size()) return false;
    unsigned char vowel = static_cast<unsigned char>(word[p - 1]);
    unsigned char coda = static_cast<unsigned char>(word[p]);
    unsigned char after = static_cast<unsigned char>(word[p + 1]);
    if (IsPlainVowel(after) || IsAccentedVowel(after)) return false;
    if (coda == 'm' || coda == 'n') return true;
    return coda == 'r' && vowel == 'i' && after != 'r';
}

// A tilde marks the stress only in the last syllable (irmã, mãos, põe, põem, corações). Words made
// from one keep it where the stress has moved on (pãozinho, irmãzinha, cristãmente).
bool TildeInLastSyllable(const std::string& word, std::size_t p) {
    std::size_t i = p;  // the character after the ã or õ
    if (i < word.size() && (word[i] == 'o' || word[i] == 'e' || word[i] == 'i')) ++i;
    if (i < word.size() && (word[i] == 's' || word[i] == 'm')) ++i;  // mãos, põem
    return i == word.size();
}

}  // namespace

bool IsUnstressedWord(std::string_view word) {
    if (word.size() < 3) return true;
    return word == "POR" || word == "DAS" || word == "DOS" || word == "COM" || word == "N\xC3O" ||
           word == "SIM";
}

std::size_t FindStressPosition(std::string_view word) {
    std::string lower = ptbr::AnsiLowerCase(word);
    bool anyVowel = false;
    std::size_t tilde = 0;
    for (std::size_t p = lower.size(); p >= 1; --p) {
        unsigned char c = static_cast<unsigned char>(lower[p - 1]);
        if (IsTilde(c)) {
            if (tilde == 0) tilde = p;
        } else if (IsAccentedVowel(c)) {
            return p;  // an acute or circumflex outweighs a tilde: órfão, bênção
        }
        anyVowel = anyVowel || IsPlainVowel(c);
    }
    if (tilde != 0 && (TildeInLastSyllable(lower, tilde) || !anyVowel)) return tilde;
    if (!anyVowel) return 0;
    std::size_t result = 0;
    Scan state = Scan::Start;
    for (std::size_t p = lower.size(); p >= 1 && state != Scan::Stop; --p) {
        if (state == Scan::PenultIU && BeforeClosingConsonant(lower, result)) break;
        state = Step(state, static_cast<unsigned char>(lower[p - 1]), p, result);
    }
    return result;
}

}  // namespace tts
