#include "mutagraf/convert.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

// The next backtick at or after `at`, or the line's length. Codes usually come a few bytes
// apart, where a call to memchr costs more than the search: the first 16 bytes are looked at
// eight at a time in a register, the rest by memchr.
std::size_t FindMark(std::string_view line, std::size_t at) {
    if constexpr (std::endian::native == std::endian::little) {
        constexpr std::uint64_t kOnes = 0x0101010101010101ull;
        constexpr std::uint64_t kHighBits = 0x8080808080808080ull;
        constexpr std::uint64_t kMarks = kOnes * static_cast<std::uint8_t>(kCodeMark);
        for (int word = 0; word < 2 && at + 8 <= line.size(); ++word, at += 8) {
            std::uint64_t bytes;
            std::memcpy(&bytes, line.data() + at, 8);
            const std::uint64_t x = bytes ^ kMarks;  // a zero byte where the mark is
            const std::uint64_t zero = (x - kOnes) & ~x & kHighBits;
            if (zero != 0) return at + static_cast<std::size_t>(std::countr_zero(zero) / 8);
        }
    }
    const void* mark = std::memchr(line.data() + at, kCodeMark, line.size() - at);
    if (mark == nullptr) return line.size();
    return static_cast<std::size_t>(static_cast<const char*>(mark) - line.data());
}

}  // namespace

bool ConvertLine(const CodeTable& table, std::string_view line, OutputFile& out) {
    std::size_t at = 0;
    for (;;) {
        const std::size_t found = FindMark(line, at);
        WriteOutput(out, line.data() + at, found - at);
        if (found == line.size()) break;
        const Replacement r = FindReplacement(table, line, found);
        WriteOutput(out, r.text.data(), r.text.size());
        at = found + r.consumed;
    }
    return WriteOutput(out, "\r\n", 2);
}

ConversionOutcome ConvertLines(const CodeTable& table, TextLineReader& in, OutputFile& out) {
    std::string_view line;
    while (ReadTextLine(in, line)) {
        if (!ConvertLine(table, line, out)) return ConversionOutcome::WriteFailed;
    }
    return in.failed ? ConversionOutcome::ReadFailed : ConversionOutcome::Done;
}
