// Speech start-up and settings, and the speech state they set: the prompt folders, the external
// voice engine, the pauses after punctuation.
#pragma once
#include <string>

struct SpeechState {
    std::string PromptFolder;        // ends in "\" unless empty
    std::string LetterPromptFolder;  // ends in "\" unless empty
    bool VoiceEngineActive = false;  // text goes to the external voice engine
    int VoiceEngineKind = 4;         // the "TIPOSAPI" value the engine was started with
    bool PendingWait = true;         // text handed to the external engine may still sound
    bool StopRequested = false;      // ends the diphone speaking loop of SpeakText
    bool EchoTyping = true;          // the line editor speaks each typed character
    int PeriodPause = 250;           // milliseconds
    int CommaPause = 150;
    int ColonPause = 200;
};
// Owned by the speech services unit.
SpeechState& SpeechSettings();

// Level 0 or less: take it from the configuration. Does not return when the diphone
// synthesizer cannot start: the user is told why, and the program ends.
void StartSpeech(int level, const std::string& promptFolder);
void FinishSpeech();
void ApplySpeechSettings(int level);
void SetSynthesisParameters(int cut, int leastKept, int wordGap, bool cutPlayback,
                            bool rapidPlayback);
