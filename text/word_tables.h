// The word tables of spoken Portuguese: cardinal and ordinal numbers and the names of
// characters. Text is Windows-1252 bytes.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>

namespace ptbr {

// The spoken name of a character ("A agudo", "cedilha"); empty for a control character.
std::string CharacterName(unsigned char code);

// Words of a non-negative integer below 10^15.
std::string CardinalText(std::int64_t value);
enum class Gender { Masculine, Feminine };
std::string OrdinalText(Gender gender, std::int64_t value);
// Words of one group of three digit characters ("000" to "999").
std::string GroupText(std::string_view digits);

}  // namespace ptbr
