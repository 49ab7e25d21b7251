// Module uttsNorea: the Portuguese text-to-speech engine's front. It starts the synthesizer
// library with its voice and loads the five data files; it speaks a text by running the front
// end (normalise, tokens and patterns, transcription, durations and pitch), writing the phoneme
// lines to the synthesizer and handing the samples (16-bit mono, 16000 per second) to the wave
// output in pieces of up to half a second, so that playback begins while the rest is made.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace tts {

inline constexpr std::size_t kNoreaReadSamples = 16000;  // one read_MBR at most
inline constexpr std::size_t kNoreaPieceBytes = 16000;   // half a second
inline constexpr std::size_t kNoreaImageBytes = 2 * kNoreaReadSamples;
inline constexpr std::size_t kNoreaShortestPiece = 256;  // a last piece is padded to it
inline constexpr std::size_t kWaveHeaderBytes = 44;

struct NoreaEngine {
    double durationFactor = 1.0;
    double pitchFactor = 1.0;
    std::string errorText;  // at most 255 characters
    std::string problem;    // why the last start failed, whatever failed, with the file named
    std::int16_t samples[kNoreaReadSamples] = {};
    std::uint8_t image[kWaveHeaderBytes + kNoreaImageBytes] = {};
};

// Empty arguments take "br4", "portug.nrl", "portug.exc", "portug.abr", "portug.pro",
// "portug.dfn".
bool StartNorea(const std::string& database, const std::string& rules,
                const std::string& exceptions, const std::string& abbreviations,
                const std::string& prosody, const std::string& diphones);
void SetNoreaFactors(double durationFactor, double pitchFactor);
// Returns once all of the text is with the wave output; false when the synthesizer reported an
// error (the rest of the text is still spoken).
bool SpeakNorea(const std::string& text);
// SpeakNorea's synthesis with each piece of wave image (header and samples) given to `play`
// instead of the wave output, for the measures of the engine; play's false ends the utterance
// (the rest of the text is not made). False when the synthesizer reported an error or is not
// started.
// `goOn`, when given, is asked between the batches of lines the synthesizer is given: its false
// ends the utterance as play's does, also while no piece is due.
using NoreaPieceSink = std::function<bool(std::uint8_t* image, std::size_t bytes)>;
using NoreaGoOn = std::function<bool()>;
bool SynthesizeNorea(const std::string& text, const NoreaPieceSink& play,
                     const NoreaGoOn& goOn = nullptr);
void StopNorea();
bool NoreaBusy();
// Safe when called twice or without a start.
void CloseNorea();
const std::string& NoreaErrorText();
// Why the last start failed, for the user: the library that could not be loaded, the library's
// own error text for the voice database (lastErrorStr_MBR), or NoreaErrorText with the data
// files it was reading. Empty after a start that succeeded.
const std::string& NoreaStartProblem();
const NoreaEngine& Norea();

// The canonical 44-byte RIFF/WAVE header of PCM data.
void MakeWaveHeader(std::uint8_t* header, std::uint32_t dataBytes, int channels, int rate,
                    int bits);

}  // namespace tts
