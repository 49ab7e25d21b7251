// The source of every recording and unit: espeak-ng's Brazilian Portuguese voice, synthesized to
// memory, with the start of each phone reported so that units can be cut at phone boundaries.
#pragma once
#include <string>
#include <vector>

struct PhoneStart {
    std::string name;  // espeak-ng's phoneme mnemonic ("_" and "_:" are pauses)
    long sample = 0;   // first sample of the phone
};

struct SynthesizedSpeech {
    int rate = 0;                // samples per second
    std::vector<short> samples;  // 16-bit mono
    std::vector<PhoneStart> phones;
};

// False when espeak-ng or its Brazilian Portuguese voice cannot be loaded. The pitch range is
// espeak-ng's: 50 its natural intonation, 0 a monotone.
constexpr int kNaturalPitchRange = 50;
bool StartSpeechSource(int wordsPerMinute, int pitchRange = kNaturalPitchRange);
void StopSpeechSource();
// Text in UTF-8; "[[...]]" holds espeak-ng phoneme mnemonics.
SynthesizedSpeech Synthesize(const std::string& utf8Text);
