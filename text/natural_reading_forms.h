// Written forms of natural reading that need more than one token's look: currencies and the
// short scale words after an amount (US$ 3 mi), grouped document numbers (123.456.789-09),
// Roman numerals as ordinals before a noun (a II Guerra), and words that join letters and
// digits (MP3, G20, COVID-19). Internal to text/natural_reading*.cpp.
#pragma once
#include <string>
#include <string_view>

#include "text/natural_reading_scan.h"

namespace ptbr {

struct Currency {
    std::string_view one;   // singular: "real", "libra"
    std::string_view many;  // plural: "reais", "libras"
    bool feminine = false;  // duas libras
};
// The currency written at token k ("R$", "US$", "U$", "€", "£", "¥"); `after` is the token
// after its sign.
bool CurrencySignAt(const Reading& r, std::size_t k, Currency& currency, std::size_t& after);

// The scale word after an amount, written out ("milhões") or shortened as the press writes it
// ("mi", "bi", "tri"), said in the number the amount asks: um milhão, 1,5 milhão, três milhões.
// Empty when the word is no scale.
std::string ScaleSaid(std::string_view written, long long whole);

// 123.456.789-09, 12.345.678/0001-90, 01310-100: said digit by digit, group by group.
bool ReadDocumentNumber(Reading& r);

// "o II Congresso", "a XV Bienal", "II Guerra Mundial" at a sentence's start: the numeral at
// r.k said as an ordinal that agrees with the article or the noun.
bool ReadRomanBeforeNoun(Reading& r);

// MP3, 4G, G20, B12, H1N1, COVID-19, html5: letters spelled or said, digits as a number.
bool ReadMixedWord(Reading& r);

}  // namespace ptbr
