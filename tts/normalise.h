// Module uttsPreproc: turns one utterance into plain speakable Portuguese words. Numbers become
// number words, abbreviations of the abbreviation file are expanded, vowelless runs of letters
// are spelled, and characters that are not letters, digits or kept punctuation are named.
// Text is Windows-1252 bytes; positions are 0-based.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tts {

// The abbreviation table holds at most this many entries; later lines of a longer file are
// ignored.
inline constexpr std::size_t kAbbreviationCapacity = 2000;
// Expansions are cut to this many characters.
inline constexpr std::size_t kExpansionLength = 999;

struct Abbreviation {
    std::string key;        // trimmed, ANSI upper case; empty for a line without "="
    std::string expansion;  // trimmed, as written
};

struct PreprocState {
    std::vector<Abbreviation> abbreviations;
};

const PreprocState& PreprocModule();

// Refills the table from a file; false (table emptied) when the file cannot be read.
bool LoadAbbreviations(const std::string& path);
std::string FindAbbreviation(std::string_view word);

// Reading steps of NormaliseText: each starts at `pos` (a digit, a word letter) and moves it
// past what it read.
std::string ReadNumberToken(std::string_view text, std::size_t& pos);
std::string ReadWordToken(std::string_view text, std::size_t& pos);

std::string NormaliseText(std::string_view text);

// NormaliseText a piece at a time, so that a long text is never held whole in its normalised
// form (a digit is some seventeen bytes of words): Next appends the next part of the result to
// `out`, ending after a blank once `out` holds `bytes` or more, and is false once the text is
// done. Cut after a blank, the pieces never split a token. The text must outlive the normaliser.
class TextNormaliser {
public:
    explicit TextNormaliser(std::string_view text);
    bool Next(std::string& out, std::size_t bytes);

private:
    void Step(std::string& out);

    std::string single_;  // the name of a text of one character, which is read instead
    std::string_view text_;
    std::size_t pos_ = 0;
};

}  // namespace tts
