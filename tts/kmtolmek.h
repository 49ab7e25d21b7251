// Module kmtolmek: the Portuguese text-to-speech engine as one of the external voices of the
// speech services (engine type 3). It finds the engine's data through section "NOREATTS" of
// KELMAR.INI and the registry, maps the speed and pitch settings onto the engine's factors,
// lets a key stop the speech, and wakes the console window (message 2980) after each call.
#pragma once
#include <string>

namespace tts {

struct KmTolmekConfig {
    std::string database;  // "MBROLA_DB"
    std::string folder;    // "DIR", ending in a separator
    std::string base;      // "BASE"
    std::string rules, exceptions, abbreviations, prosody, diphones;
};

// Reads the three keys; runs in the unit starts, before the speech services take StartFolder.
void StartKmTolmekUnit();
const KmTolmekConfig& NoreaVoiceConfig();

bool StartNoreaVoice(int voice, int speed, int pitch);
void SpeakNoreaVoice(const std::string& text);
bool NoreaVoiceBusy();
void StopNoreaVoice();
void CloseNoreaVoice();

// The engine's factors for the speech settings: 0.8 - speed / 15 and (pitch + 11) / 11.
double DurationFactorFor(int speed);
double PitchFactorFor(int pitch);

}  // namespace tts
