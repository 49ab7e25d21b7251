// SpeakText: a text goes either whole to the external voice engine, or, piece by piece, to the
// diphone synthesizer (runs of words), the number words (numbers up to six digits), the
// character recordings and the pauses after punctuation.
#include <cstdint>
#include <string>

#include "crt/crt.h"
#include "platform/os/messages.h"
#include "speech/extensions.h"
#include "speech/numbers.h"
#include "speech/speech.h"
#include "speech/startup.h"
#include "text/ansi_text.h"
#include "text/natural_reading.h"
#include "text/sign_names.h"
#include "tradutor/diphone.h"
#include "tradutor/rules.h"
#include "tradutor/voice_engine.h"

namespace {

constexpr std::size_t kLongestNumber = 6;  // longer digit runs are spelled
constexpr std::size_t kLongestRun = 999;   // the most the letter-to-sound rules take at once
constexpr int kRepeatsSpoken = 3;          // a symbol is spoken four times, then clicks

bool IsDigit(std::uint8_t c) {
    return c >= '0' && c <= '9';
}
// Above 127 only the signs (euro, section, degree, dashes, quotation marks...) are no letters:
// taken into a word, the letter-to-sound rules would drop them unheard.
bool IsLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= 128 && SignName(c) == nullptr);
}
bool IsWordCharacter(std::uint8_t c) {
    return c == ' ' || IsLetter(c);
}

std::uint8_t At(const TextSplitter& split, std::size_t i) {
    return static_cast<std::uint8_t>(split.text[i]);
}

void TakeNumber(TextSplitter& split, SpeechPiece& piece) {
    std::size_t from = split.at;
    bool hyphen = false;
    while (split.at < split.text.size() &&
           (IsDigit(At(split, split.at)) || At(split, split.at) == '-')) {
        hyphen = hyphen || At(split, split.at) == '-';
        ++split.at;
    }
    piece.text = split.text.substr(from, split.at - from);
    bool spelled = hyphen || piece.text.size() > kLongestNumber;
    piece.kind = spelled ? SpeechPieceKind::Spell : SpeechPieceKind::Number;
}

// The end of a run of words that starts at `from`: a run longer than the rules take at once is
// sliced after its last blank that fits (inside a word only when one word alone is too long),
// and the next piece goes on from there, so that all of it is spoken.
std::size_t EndOfWords(const TextSplitter& split, std::size_t from) {
    std::size_t end = from;
    while (end < split.text.size() && IsWordCharacter(At(split, end))) ++end;
    if (end - from <= kLongestRun) return end;
    std::size_t blank = split.text.rfind(' ', from + kLongestRun - 1);
    return blank != std::string::npos && blank > from ? blank + 1 : from + kLongestRun;
}

void TakeWords(TextSplitter& split, SpeechPiece& piece) {
    std::size_t from = split.at;
    split.at = EndOfWords(split, from);
    piece.text = split.text.substr(from, split.at - from);
    piece.kind =
        UpperCaseLatin1(piece.text) == "WWW" ? SpeechPieceKind::Spell : SpeechPieceKind::Words;
    // A hyphen inside a word is silent: guarda-chuva is two words.
    if (split.at + 1 < split.text.size() && split.text[split.at] == '-' &&
        IsLetter(At(split, split.at + 1))) {
        ++split.at;
    }
}

// Everything that is neither a number nor a word: one character.
void TakeSymbol(TextSplitter& split, SpeechPiece& piece) {
    std::uint8_t c = At(split, split.at);
    bool asBlank = false;
    if (c == split.lastSymbol) {
        if (++split.repeats > kRepeatsSpoken) {
            piece.clickFirst = true;
            asBlank = true;
        }
    } else {
        split.repeats = 0;
        split.lastSymbol = c;
    }
    std::size_t left = split.text.size() - split.at;
    std::string rest = split.text.substr(split.at, 2);
    if (c == '-') {
        std::uint8_t next = left > 2 ? At(split, split.at + 1) : ' ';
        if (next == ' ' || next == '-') {
            piece.kind = SpeechPieceKind::Punctuation;
            piece.text = rest;
        } else if (IsDigit(next)) {
            piece.kind = SpeechPieceKind::Prompt;  // -5 is "minus five"
            piece.text = "_MENOS";
        } else {
            piece.kind = SpeechPieceKind::Character;
            piece.text = "-";
        }
    } else if (split.text.compare(split.at, 3, "://") == 0) {
        piece.kind = SpeechPieceKind::Spell;  // the colon of a web address is sounded
        piece.text = ":";
    } else if (asBlank || c == ' ' || c == '\t') {
        piece.kind = SpeechPieceKind::Nothing;
    } else if (c == '(' || c == ')' || c == ',' || c == '.' || c == ':' || c == ';') {
        piece.kind = SpeechPieceKind::Punctuation;
        piece.text = rest;
    } else {
        piece.kind = SpeechPieceKind::Character;
        piece.text = std::string(1, static_cast<char>(c));
    }
    ++split.at;
}

// A sign the reading level leaves unnamed keeps only its pause (and no click for its repeats).
// With no level chosen every sign is sounded.
bool PieceNamed(const SpeechPiece& piece, bool loneSign) {
    const bool sign =
        piece.kind == SpeechPieceKind::Character || piece.kind == SpeechPieceKind::Punctuation;
    return loneSign || !sign || SignSounded(static_cast<std::uint8_t>(piece.text[0]));
}

void SpeakPiece(const SpeechPiece& piece, bool named) {
    if (piece.clickFirst && named) PlayClick();
    switch (piece.kind) {
        case SpeechPieceKind::Nothing:
            break;
        case SpeechPieceKind::Prompt:
            SpeakPrompt(piece.text);
            break;
        case SpeechPieceKind::Character:
            if (named && !KeyAvailable()) SpeakCharacter(static_cast<std::uint8_t>(piece.text[0]));
            break;
        case SpeechPieceKind::Spell:
            SpellText(piece.text);
            break;
        case SpeechPieceKind::Number:
            SpeakNumberWords(NumberToWords(std::stoll(piece.text)), false);
            break;
        case SpeechPieceKind::Words:
            SpeakPhonemes(TextToPhonemes(piece.text), 0);
            break;
        case SpeechPieceKind::Punctuation:
            if (named)
                SpeakPunctuation(piece.text);
            else
                PunctuationPause(piece.text);
            break;
    }
}

void SpeakWithEngine(const std::string& text) {
    SpeechState& s = SpeechSettings();
    while (SpeechBusy()) plat::WaitMessage();
    if (KeyAvailable()) return;
    SpeakWithVoiceEngine(text);
    s.PendingWait = true;
}

}  // namespace

void StartTextSplitter(TextSplitter& split, const std::string& text) {
    split.text = text + " ";
    split.at = 0;
    split.lastSymbol = ' ';
    split.repeats = 0;
}

bool NextSpeechPiece(TextSplitter& split, SpeechPiece& piece) {
    piece = SpeechPiece{};
    if (split.at >= split.text.size()) return false;
    std::uint8_t c = At(split, split.at);
    if (c == '0') {
        piece.kind = SpeechPieceKind::Prompt;
        piece.text = "_zero";
        ++split.at;
    } else if (IsDigit(c)) {
        TakeNumber(split, piece);
    } else if (IsWordCharacter(c)) {
        TakeWords(split, piece);
    } else {
        TakeSymbol(split, piece);
    }
    return true;
}

namespace {

// What an external voice is given: the natural reading first (money, dates and times still
// whole; the natural-prosody engine, type 3, reads naturally in its own front end, by its own
// switch), then, at a level the user picked, the signs named in our words. espeak-ng would say
// "R$ 1.250,50" and "14h30" as they are written. A lone sign is named at every level.
std::string TextForVoice(const std::string& text, bool natural, int engineKind, bool loneSign) {
    constexpr int kEngineWithOwnReading = 3;
    const std::string read =
        natural && engineKind != kEngineWithOwnReading ? ptbr::ReadNaturally(text) : text;
    return TextForExternalVoice(read, loneSign);
}

}  // namespace

void SpeakText(const std::string& text) {
    const SpokenScope spoken(SpokenKind::Text, text);
    SpeechState& s = SpeechSettings();
    // A lone mark keeps its name at every punctuation level and in natural reading: the user
    // asked for that character.
    const bool loneSign = ptbr::Trim(text).size() == 1;
    bool natural = ptbr::NaturalReadingModule().speechServices && ptbr::Trim(text).size() > 1;
    if (s.VoiceEngineActive) {
        SpeakWithEngine(TextForVoice(text, natural, s.VoiceEngineKind, loneSign));
        return;
    }
    TextSplitter split;
    StartTextSplitter(split,
                      natural ? ptbr::ReadNaturally(text, ptbr::NaturalReader::Splitter) : text);
    s.StopRequested = false;
    SpeechPiece piece;
    while (!s.StopRequested) {
        if (KeyAvailable()) {
            StopSpeech();
            return;
        }
        if (!NextSpeechPiece(split, piece)) return;
        SpeakPiece(piece, PieceNamed(piece, loneSign));
    }
}
