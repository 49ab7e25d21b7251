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
    std::string VoiceProblemSaid;  // the last failed start of the external voice told the user
};
// Owned by the speech services unit.
SpeechState& SpeechSettings();

// Level 0 or less: take it from the configuration. Does not return when the diphone
// synthesizer cannot start: the user is told why (on the console and on standard error), and
// after Enter the program ends with status 1.
void StartSpeech(int level, const std::string& promptFolder);
void FinishSpeech();
void ApplySpeechSettings(int level);

// The range every timing value of [SINTETIZADOR] is held to: from 0 to a few times the values
// the shipped voices use, so that a typo cannot make a pause of hours. A value outside its range
// is said on standard error and the nearest end of the range is used.
struct SpeechSettingRange {
    const char* key;  // without the level digit
    int least;
    int most;
    const char* unit;
};
inline constexpr SpeechSettingRange kSpeechSettingRanges[] = {
    {"CORTEFON", 0, 4000, "samples"},    // diphone cut
    {"SOBRAFON", 0, 4000, "samples"},    // least length a cut unit keeps
    {"INTERPAL", 0, 11025, "samples"},   // gap between words, up to one second
    {"PAUSAPONTO", 0, 3000, "ms"},       // pause after a full stop
    {"PAUSAVIRG", 0, 3000, "ms"},        // pause after a comma
    {"PAUSADOISPONTOS", 0, 3000, "ms"},  // pause after a colon
};
void SetSynthesisParameters(int cut, int leastKept, int wordGap, bool cutPlayback,
                            bool rapidPlayback);
