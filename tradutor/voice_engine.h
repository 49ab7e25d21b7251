// One dispatch over the external voice engines, selected by the engine type ("TIPOSAPI").
#pragma once
#include <string>

bool StartVoiceEngine(int voice, int speed, int pitch, int engineType);
void CloseVoiceEngine();
void SpeakWithVoiceEngine(const std::string& text);
bool VoiceEngineBusy(bool checkTextOnly);
void StopVoiceEngine();
// After a start that failed: which voice it was and why, in a few words for the user.
std::string VoiceEngineStartProblem();

void StartKmSapiUnit();
