// Natural reading: the written forms of everyday Brazilian text (money, dates, times, units,
// numbers that agree with a feminine noun, grouped thousands, ordinals, Roman numerals in
// context, acronyms, "x" between numbers, abbreviations with an inner blank) rewritten as the
// words a speaker says, before either voice reads the text. Both the text front end and the
// diphone voice's splitter take its output; what it does not recognise it leaves as written, so
// each reader still reads plain numbers and words its own way. Signs outside those forms
// (quotation marks, "?", "!", "...") stay as they stand: which of them are named is the
// punctuation level's choice alone, and a sign dropped here could never be heard.
// Text is Windows-1252 bytes.
#pragma once
#include <string>
#include <string_view>

namespace ptbr {

// Who reads the result. The splitter of the diphone voice says a plain minus before a number
// with its own prompt.
enum class NaturalReader { FrontEnd, Splitter };

std::string ReadNaturally(std::string_view text, NaturalReader reader = NaturalReader::FrontEnd);

// The two switches of KELMAR.INI, both off unless the configuration turns them on: "NOREATTS"
// "LEITURANATURAL" for the text front end, "SERVFALA" "LEITURANATURAL" for the speech services.
struct NaturalReadingState {
    bool frontEnd = false;
    bool speechServices = false;
};
// The switches are set by the unit start of the engine (tts/natural_reading_unit.h), which reads
// the configuration.
NaturalReadingState& NaturalReadingModule();

// Pieces of the reading, for the tests and the tools.
bool IsRomanNumeral(std::string_view word, int& value);
// An upper-case word that can be said as a Portuguese word (ONU, NASA) rather than spelled
// (INSS, IBGE).
bool AcronymIsSayable(std::string_view word);
std::string SpellAcronym(std::string_view word);
// A noun that takes the feminine form of a number before it (casas, pessoas, horas, funções).
bool IsFeminineNoun(std::string_view word);
// Number words of a whole number, in the gender asked; thousands agree, millions do not
// (duas mil casas, dois milhões de casas).
std::string NumberWords(long long value, bool feminine);

}  // namespace ptbr
