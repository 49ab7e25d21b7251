/*
 * Byte-level Windows-1252 helpers: case mapping, trimming, case-insensitive comparison, strict
 * integer parsing and splitting a file into lines. AnsiLower reverses the header's upper-case
 * table. The whole-string case functions copy the text and map each byte. CompareIgnoringCase
 * compares through that upper-case table.
 */
#include "text/ansi_text.h"

#include <charconv>
#include <cstdio>

#include "platform/os/files.h"

namespace ptbr {

unsigned char AnsiLower(unsigned char c) {
    if (c >= 'A' && c <= 'Z') return static_cast<unsigned char>(c + 32);
    // Mirrors the upper-case table. 0xC0..0xDE shift up by 32, but 0xD7 is skipped, just as the
    // upper table skips 0xF7.
    if (c >= 0xC0 && c <= 0xDE && c != 0xD7) return static_cast<unsigned char>(c + 32);
    switch (c) {
        case 0x8A:
            return 0x9A;
        case 0x8C:
            return 0x9C;
        case 0x8E:
            return 0x9E;
        case 0x9F:
            return 0xFF;
        default:
            return c;
    }
}

std::string AnsiUpperCase(std::string_view text) {
    std::string out(text);
    for (char& ch : out) ch = static_cast<char>(AnsiUpper(static_cast<unsigned char>(ch)));
    return out;
}

std::string AnsiLowerCase(std::string_view text) {
    std::string out(text);
    for (char& ch : out) ch = static_cast<char>(AnsiLower(static_cast<unsigned char>(ch)));
    return out;
}

std::string Trim(std::string_view text) {
    std::size_t first = 0;
    std::size_t last = text.size();
    while (first < last && static_cast<unsigned char>(text[first]) <= ' ') ++first;
    while (last > first && static_cast<unsigned char>(text[last - 1]) <= ' ') --last;
    return std::string(text.substr(first, last - first));
}

int CompareIgnoringCase(std::string_view a, std::string_view b) {
    std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        int ca = AnsiUpper(static_cast<unsigned char>(a[i]));
        int cb = AnsiUpper(static_cast<unsigned char>(b[i]));
        // Returns the byte difference, not just -1 or 1: "abc" against "ABD" gives 'C' - 'D' = -1.
        if (ca != cb) return ca - cb;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool ParseInteger(std::string_view text, int& value) {
    // The '+' is stripped because from_chars accepts only '-'.
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    if (text.empty()) return false;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // ptr == end rejects trailing text such as "12a". An out-of-range value sets ec.
    return ec == std::errc() && ptr == end;
}

bool ReadTextLines(const std::string& path, std::vector<std::string>& lines) {
    lines.clear();
    std::FILE* file = plat::OpenFile(path, "rb");
    if (file == nullptr) return false;
    std::string content;
    char buffer[16384];
    std::size_t got = 0;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) content.append(buffer, got);
    bool failed = std::ferror(file) != 0;
    std::fclose(file);
    if (failed) return false;
    std::string line;
    for (std::size_t i = 0; i < content.size(); ++i) {
        char c = content[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            // "a\r\nb" gives "a" and "b". "a\n\n" gives "a" and "".
            if (c == '\r' && i + 1 < content.size() && content[i + 1] == '\n') ++i;
        } else {
            line += c;
        }
    }
    // "a\n" gives one line; text after the last break is kept only when it is not empty.
    if (!line.empty()) lines.push_back(line);
    return true;
}

}  // namespace ptbr
