// The SAPI 5 voices: kmSapi5 (engine type 5) and KMSAPI54 (type 54) are the same code over the
// voice classes of two speech object libraries; each has its own state.
#pragma once
#include <string>

#include "platform/voices/com.h"
#include "platform/voices/sapi5.h"

struct Sapi5Unit {
    plat::Guid voiceClass;
    plat::ISpeechVoice* voice = nullptr;
    long voiceCount = 0;
    int voiceNumber = 0;
    plat::EventHandle completion = 0;
    std::string problem = {};  // why the last start failed; empty after one that succeeded
};

Sapi5Unit& KmSapi5();   // the standard library's voice
Sapi5Unit& KmSapi54();  // the second library's voice

bool StartSapi5Voice(Sapi5Unit& unit, int voice, int speed, int pitch);
void SpeakSapi5Voice(Sapi5Unit& unit, const std::string& text);
bool Sapi5VoiceBusy(Sapi5Unit& unit);
void StopSapi5Voice(Sapi5Unit& unit);
void CloseSapi5Voice(Sapi5Unit& unit);

void StartKmSapi5Unit();
void StartKmSapi54Unit();
