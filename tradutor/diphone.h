// The diphone synthesizer: phoneme strings spoken from the ".IND"/".DIF" voice database.
#pragma once
#include <string>
#include <vector>

// 0 ready; 1 folders or database not found; 2 rule or exception file not loaded.
int StartDiphoneSynth();
// Why the last StartDiphoneSynth failed, for the user: what is wrong and the file or folder at
// fault ("Arquivo não encontrado: /voz/NIVEL3.IND"). Empty after a start that succeeded.
const std::string& DiphoneStartProblem();
void SpeakPhonemes(const std::string& phonemes, int mode);
void CloseDiphoneSynth();
void SetDiphoneTiming(int cut, int leastKept, int wordGap);
// Written by the speech start-up before StartDiphoneSynth (first 8 characters are used).
std::string& DiphoneDatabaseName();
// Folder of the character recordings, number words and DTMF tones (ends in a backslash).
const std::string& LettersFolder();
// Written by the speech start-up before StartDiphoneSynth: the speed level's own folder of those
// recordings, or empty for the one folder of [TRADUTOR] DIRLETRAS.
std::string& LevelLettersFolder();

// For checking voice data against rule files: the unit names ("$KA", "_97") that SpeakPhonemes
// looks up for a phoneme string, in order, before any fallback; and the names SayUnit says in
// place of a unit that the database lacks (empty when the unit would be silent, or noise).
std::vector<std::string> PhonemeUnitNames(const std::string& phonemes);
std::vector<std::string> UnitFallbackParts(const std::string& name);

void StartKmTradutUnit();
