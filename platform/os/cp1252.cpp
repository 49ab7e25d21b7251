/*
 * Converts between Windows-1252 bytes and UTF-8, and compares Windows-1252 text without regard to
 * case. Bytes 0x80..0x9F go through kHighControls and every other byte is its own code point.
 * Cp1252ToUtf8 maps each byte to a code point and hands it to AppendUtf8. Utf8ToCp1252 runs the
 * other way: NextUtf8CodePoint decodes each sequence and CodePointToCp1252 finds its byte.
 * FoldCase is the single folding rule that EqualIgnoringCase applies byte by byte.
 */
#include "platform/os/cp1252.h"

namespace plat {
namespace {

// 0x80..0x9F; the rest of the code page equals Latin-1.
constexpr char32_t kHighControls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// Picks the 1 to 4 byte form by the code point's size; 0xE9, for example, is below 0x800 and gives
// 0xC3 0xA9.
void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

}  // namespace

char32_t Cp1252ToCodePoint(unsigned char byte) {
    // Byte 0x80 reads kHighControls[0] and byte 0x9F reads kHighControls[31].
    if (byte >= 0x80 && byte < 0xA0) return kHighControls[byte - 0x80];
    return byte;
}

bool CodePointToCp1252(char32_t codePoint, unsigned char& byte) {
    if (codePoint < 0x80 || (codePoint >= 0xA0 && codePoint <= 0xFF)) {
        byte = static_cast<unsigned char>(codePoint);
        return true;
    }
    // The table also holds the C1 controls given to the undefined bytes, so those code points come
    // back to their own bytes.
    for (unsigned i = 0; i < 32; ++i) {
        if (kHighControls[i] == codePoint) {
            byte = static_cast<unsigned char>(0x80 + i);
            return true;
        }
    }
    return false;
}

std::string Cp1252ToUtf8(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    for (char c : bytes) AppendUtf8(out, Cp1252ToCodePoint(static_cast<unsigned char>(c)));
    return out;
}

// Callers must keep pos below text.size(), as Utf8ToCp1252's loop does, since the lead byte is
// read unchecked.
bool NextUtf8CodePoint(std::string_view text, std::size_t& pos, char32_t& codePoint) {
    auto byteAt = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byteAt(pos);
    int extra = 0;
    char32_t cp = 0;
    if (lead < 0x80) {
        codePoint = lead;
        ++pos;
        return true;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        extra = 1;
        cp = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2;
        cp = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3;
        cp = lead & 0x07;
    } else {
        ++pos;
        return false;
    }
    // A sequence cut off by the end of the text is malformed: with extra 2 and only pos + 1 left
    // in range, this rejects it.
    if (pos + extra >= text.size()) {
        ++pos;
        return false;
    }
    for (int i = 1; i <= extra; ++i) {
        unsigned char b = byteAt(pos + i);
        if ((b & 0xC0) != 0x80) {
            ++pos;
            return false;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    // Overlong forms, surrogates and values past the last code point are malformed.
    static constexpr char32_t kSmallest[4] = {0, 0x80, 0x800, 0x10000};
    // Overlong: E0 80 80 decodes to 0, below the 0x800 a three-byte form needs.
    if (cp < kSmallest[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++pos;
        return false;
    }
    pos += extra + 1;
    codePoint = cp;
    return true;
}

std::string Utf8ToCp1252(std::string_view utf8, std::size_t* dropped) {
    std::string out;
    out.reserve(utf8.size());
    std::size_t lost = 0;
    std::size_t pos = 0;
    while (pos < utf8.size()) {
        char32_t cp = 0;
        unsigned char byte = 0;
        // A malformed sequence advances one byte, and its continuation bytes then fail as leads,
        // so each of its bytes counts in dropped.
        if (NextUtf8CodePoint(utf8, pos, cp) && CodePointToCp1252(cp, byte)) {
            out += static_cast<char>(byte);
        } else {
            ++lost;
        }
    }
    if (dropped) *dropped = lost;
    return out;
}

unsigned char FoldCase(unsigned char byte) {
    if (byte >= 'A' && byte <= 'Z') return static_cast<unsigned char>(byte + 32);
    // 0xD7 is not a letter in Latin-1 and 0xDF has no upper-case byte, so both stay unchanged.
    if (byte >= 0xC0 && byte <= 0xDE && byte != 0xD7) return static_cast<unsigned char>(byte + 32);
    switch (byte) {
        case 0x8A:
            return 0x9A;  // Š
        case 0x8C:
            return 0x9C;  // Œ
        case 0x8E:
            return 0x9E;  // Ž
        case 0x9F:
            return 0xFF;  // Ÿ
        default:
            return byte;
    }
}

bool EqualIgnoringCase(std::string_view a, std::string_view b) {
    // Folding never changes length, so different sizes can never be equal.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (FoldCase(static_cast<unsigned char>(a[i])) !=
            FoldCase(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace plat
