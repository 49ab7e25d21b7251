// Letter-to-sound rules of the diphone synthesizer: text to phoneme string.
#pragma once
#include <string>

std::string TextToPhonemes(const std::string& text);
bool LoadSoundRules(const std::string& fileName);
bool LoadWordExceptions(const std::string& fileName);
void FreeSoundRules();

void StartKmInterUnit();
