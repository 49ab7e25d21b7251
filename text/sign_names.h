// The Portuguese names of the signs of Windows-1252 and which of them each punctuation level names:
// one table for the console's readings and the speech-dispatcher module, so that every voice says a
// sign by the same name.
#pragma once
#include <cstdint>
// How much punctuation is named, fewest first: the console's levels and the module's modes map onto
// it.
enum class SignLevel : std::uint8_t { None = 0, Some = 1, Most = 2, All = 3 };
// The Portuguese name of a sign of Windows-1252, in Windows-1252 bytes ("ponto", "vírgula", "euro",
// "parágrafo", "grau", "aspas angulares", "travessão", "reticências", ...); nullptr for a letter,
// digit, blank or control byte.
const char* SignName(std::uint8_t c);
// Whether the level names the sign (false for bytes that are no sign).
bool SignNamedAt(std::uint8_t c, SignLevel level);
