// The recorded words and prompts, and the generated DTMF tones.
#pragma once
#include <string>

// Level applied to every synthesized sound, so that prompts, letters and units play equally loud.
constexpr float kSpeechGain = 1.35f;
// Below this a sample counts as silence when the ends are trimmed.
constexpr float kSilenceThreshold = 0.02f;

// Each entry "NAME text" of the list becomes OUTDIR/NAME.wav speaking the text, made `tempo`
// (0 to 1) as long as said, pitch kept: the fast speed levels have recordings of their own.
bool MakeRecordings(const std::string& listPath, const std::string& outDir, int wordsPerMinute,
                    double tempo = 1);
// Each entry "NAME low high" becomes OUTDIR/NAME.wav, the two tones (Hz) sounded together.
bool MakeDtmfTones(const std::string& listPath, const std::string& outDir);
