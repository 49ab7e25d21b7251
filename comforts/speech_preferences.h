// The speech preferences the user changes by key and keeps in KELMAR.INI, section [FALA]:
// PONTUACAO (the reading punctuation level), PONTUACAOECO (the typing echo's level) and ECO (the
// echo mode). Missing keys leave speech as it always was.
#pragma once

// Reads them once, at the first start of speech; a value that is none of the words is said on
// standard error and the default is kept.
void LoadSpeechPreferences();
// The keys: each takes the next value, says it and keeps it.
void CycleReadingPunctuation();
void CycleTypingPunctuation();
void CycleEchoMode();
