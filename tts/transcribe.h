// Module uttsPortug: turns the pattern list of an utterance into the phoneme list. For each
// token it writes a header line ";" + pattern line, then a pause symbol or the phonemes of the
// word (the stressed one marked by a leading ">"), each word closed by one empty line; "__"
// ends the list. Lists are lines of Windows-1252 text.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tts {

using TextLines = std::vector<std::string>;

inline constexpr unsigned char kSyllableMark = 0xA8;  // "¨", written by the rules

// Transcribes an upper-case word with the rule table; a stress position below 1 writes no mark.
void TranscribeWord(std::string_view word, std::size_t stressPosition, TextLines& out);
// The pause line of a punctuation character; the blank has none.
void PunctuationPause(char c, TextLines& out);
// Joins words: a word-final "r2" or "s2" before a word starting with an unstressed vowel or
// glide becomes "r" or "z".
void FixLiaison(TextLines& lines);
// FixLiaison's step for the header line at `header`.
void LiaisonAt(TextLines& lines, std::size_t header);
// TranscribeTokens' step for one pattern line: its header and its phonemes or pause.
void TranscribeToken(const std::string& patternLine, TextLines& out);
// TranscribeToken a few lines at a time, so that a word of any length (a million letters
// without a blank) never holds all its lines at once: the header (and a pause) is written at
// construction, each Next appends about `lines` more of the word's lines and is false once the
// token is done. The lines are those of TranscribeToken.
class TokenTranscription {
public:
    TokenTranscription(const std::string& patternLine, TextLines& out);
    bool Next(TextLines& out, std::size_t lines);

private:
    std::string word_;  // upper case, its exception applied
    std::size_t pos_ = 1;
    std::size_t wordStress_ = 0;  // where the stress falls
    std::size_t stress_ = 0;      // where the mark is still to be written; 0 once written
    std::string pending_;
    bool inWord_ = false;
};

TextLines TranscribeTokens(const TextLines& patterns);

// A header line: ";" + three-character pattern + "|" + word.
bool IsHeaderLine(std::string_view line);

}  // namespace tts
