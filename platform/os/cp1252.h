// Conversions between Windows-1252 bytes, the system's text everywhere, and UTF-8, the text of
// the world outside (key scripts, dumps, a desktop clipboard). Only the edges convert.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// The code point of one Windows-1252 byte. The five bytes the code page leaves undefined map to
// the C1 control with the same number, as the platform's own conversion does, so that every
// byte survives a round trip.
char32_t Cp1252ToCodePoint(unsigned char byte);
// The byte for a code point; false when Windows-1252 has none.
bool CodePointToCp1252(char32_t codePoint, unsigned char& byte);

std::string Cp1252ToUtf8(std::string_view bytes);
// Characters that have no Windows-1252 byte and malformed UTF-8 sequences are left out; `dropped`
// (when given) receives how many were.
std::string Utf8ToCp1252(std::string_view utf8, std::size_t* dropped = nullptr);

// Decodes one UTF-8 sequence at text[pos], advancing pos past it. Returns false (and advances
// by one byte) on a malformed sequence.
bool NextUtf8CodePoint(std::string_view text, std::size_t& pos, char32_t& codePoint);

// Windows-1252 letters in lower case (ASCII and the accented letters), other bytes unchanged;
// how names of sections, keys and files are compared without regard to case.
unsigned char FoldCase(unsigned char byte);
bool EqualIgnoringCase(std::string_view a, std::string_view b);

}  // namespace plat
