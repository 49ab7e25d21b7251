// Speech services: prompts, characters, text, clicks, beeps, DTMF, and waiting for speech.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

void SpeakPrompt(const std::string& name);
void SpeakCharacter(std::uint8_t c);
void SpeakText(const std::string& text);
void SpellText(const std::string& text);
void WriteSpoken(const std::string& text);
void WriteSpokenNumber(long n);
std::uint8_t ReadKeySpoken();
bool SpeechBusy();
void WaitPendingSpeech();
void StopSpeech();
// Plays a wave image (header and samples, size bytes in all) and waits until it has been played
// or stopped by a key.
void PlayWaveAndWait(std::uint8_t* image, std::size_t size);
void PlayClick();
void PlayBeep();
void PauseUnlessKey(int milliseconds);
void BuildWaveHeader(std::uint8_t* buffer, std::uint32_t dataSize, std::uint32_t rate,
                     std::uint16_t bits, std::uint16_t channels);
void SpeakPunctuation(const std::string& text);
// Only the pause SpeakPunctuation makes after the mark, the mark unsaid (natural reading).
void PunctuationPause(const std::string& text);
std::string UpperCaseLatin1(const std::string& text);
void DialDtmf(const std::string& text);

// The click: a 44-byte header and 257 samples (65 of noise, then silence), the same in every run.
constexpr std::size_t kClickSoundBytes = 44 + 257;
const std::uint8_t* ClickSound();

// How the diphone path of SpeakText cuts a text into pieces, one piece at a time. The splitter
// remembers the last symbol and its repeat count across the words and numbers in between.
enum class SpeechPieceKind {
    Nothing,      // a blank, a tab, or a repeated symbol past the fourth
    Prompt,       // a "_" prompt by name: "_zero", "_MENOS"
    Character,    // the character's recording, text[0]
    Spell,        // each character of text
    Number,       // up to six digits, said as number words
    Words,        // a run of words and blanks for the letter-to-sound rules
    Punctuation,  // the mark text[0] and its pause, which depends on text[1]
};
struct SpeechPiece {
    bool clickFirst = false;  // a symbol repeated more than three times gives a click
    SpeechPieceKind kind = SpeechPieceKind::Nothing;
    std::string text;
};
struct TextSplitter {
    std::string text;  // the text and the blank appended to it
    std::size_t at = 0;
    std::uint8_t lastSymbol = ' ';
    int repeats = 0;
};
void StartTextSplitter(TextSplitter& split, const std::string& text);
// False when the text is used up.
bool NextSpeechPiece(TextSplitter& split, SpeechPiece& piece);

void StartKmWinUnit();
