// The SAPI 4 voice (kmsapi4): the dispatch's default engine. Speaks through the platform's SAPI 4
// engine and follows its progress through two notification sinks of its own.
#pragma once
#include <string>

bool StartSapi4Voice(int voice, int speed, int pitch);
void SpeakSapi4Voice(const std::string& text);
bool Sapi4VoiceBusy(bool checkTextOnly);
void StopSapi4Voice();
void CloseSapi4Voice();
// Why the last start failed; empty after one that succeeded.
const std::string& Sapi4StartProblem();

void StartKmSapi4Unit();
