// The scanner under natural reading: the text as tokens, what has been said so far, and the
// small tests the forms are recognised with. Internal to tts/natural_reading*.cpp.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "text/natural_reading.h"
#include "text/natural_reading_tables.h"

namespace ptbr {

enum class Kind { Word, Number, Blank, Symbol };

struct Token {
    Kind kind;
    std::size_t at;    // first byte in the text
    std::size_t size;  // bytes
};

struct Reading {
    std::string_view text;
    std::vector<Token> tokens;
    NaturalReader reader = NaturalReader::FrontEnd;
    std::size_t k = 0;       // the token being read
    std::string out;         // what has been said
    bool separate = false;   // the last thing said was words: a word or number next needs a blank
    bool wordsNext = false;  // the next number is part of a form read in words (4x4)
    bool shouting = false;   // the text is written in capitals: no word in it is an acronym
};

Reading StartReading(std::string_view text, NaturalReader reader);

bool IsKind(const Reading& r, std::size_t k, Kind kind);
std::string TextOf(const Reading& r, std::size_t k);  // empty past the end
unsigned char FirstByte(const Reading& r, std::size_t k);
bool IsWord(const Reading& r, std::size_t k, std::string_view word);
bool IsSymbol(const Reading& r, std::size_t k, unsigned char c);
// The first token that begins at or after the byte.
std::size_t TokenAtByte(const Reading& r, std::size_t byte);

// Words joined by one blank, empty ones left out.
std::string JoinWords(const std::vector<std::string>& words);
bool IsCapital(unsigned char c);

// Appends words made by the reading, a blank before them when needed.
void Say(Reading& r, const std::string& words);
// Appends a token as it is written.
void Pass(Reading& r, std::size_t k);

// A whole number with its thousands grouped by points or blanks (1.000, 1 000 000) and its
// decimals after a comma (3,14).
struct Amount {
    long long whole = 0;
    bool grouped = false;
    std::string decimals;  // the digits after the comma, as written
    std::size_t next = 0;  // the token after the amount
};
bool ReadAmount(const Reading& r, std::size_t k, Amount& a);
// "três vírgula quatorze"; feminine for the whole part.
std::string AmountWords(const Amount& a, bool feminine);
// Cents of a currency's decimals: "5" is 50, "50" is 50.
long long CentsOf(const std::string& decimals);

// A number token of at most `digits` digits.
bool SmallNumber(const Reading& r, std::size_t k, std::size_t digits, int& value);
// Two digits, 00 to 59.
bool TwoDigitMinutes(const Reading& r, std::size_t k, int& value);
// The word before the number at r.k is one after which a degree sign means degrees (a, de, em).
bool PreviousWordTakesDegrees(const Reading& r);
// The unit written at token k and ending before a non-letter; `end` is the byte after it.
const UnitName* UnitAt(const Reading& r, std::size_t k, std::size_t& end);
// The written form at byte `from`, ending where no letter follows; the first letter may differ
// in case (Sr. and sr.).
bool WrittenAt(const Reading& r, std::size_t from, std::string_view written);

bool RomanContextOf(std::string_view word, bool& feminine);
// A capitalised word: Pedro, Bento.
bool IsName(std::string_view word);
bool FollowedByName(const Reading& r, std::size_t k);
// Two or more capitals and no small letter.
bool IsAcronym(std::string_view word);

}  // namespace ptbr
