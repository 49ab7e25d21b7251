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
std::string UpperCaseLatin1(const std::string& text);
void DialDtmf(const std::string& text);

void StartKmWinUnit();
