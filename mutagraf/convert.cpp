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

// Copies without a call for the few bytes between codes and for short replacements: two moves
// of a fixed size that overlap cover any length up to twice that size.
template <typename Word>
void CopyTwoWords(char* to, const char* from, std::size_t count) {
    Word head, tail;
    std::memcpy(&head, from, sizeof head);
    std::memcpy(&tail, from + count - sizeof tail, sizeof tail);
    std::memcpy(to, &head, sizeof head);
    std::memcpy(to + count - sizeof tail, &tail, sizeof tail);
}

char* CopyBytes(char* to, const char* from, std::size_t count) {
    if (count >= 16) {
        std::memcpy(to, from, count);
    } else if (count >= 8) {
        CopyTwoWords<std::uint64_t>(to, from, count);
    } else if (count >= 4) {
        CopyTwoWords<std::uint32_t>(to, from, count);
    } else if (count >= 2) {
        CopyTwoWords<std::uint16_t>(to, from, count);
    } else if (count == 1) {
        *to = *from;
    }
    return to + count;
}

// Makes room for `count` more bytes in the output's buffer; false when the buffer cannot hold
// them or a write has failed.
bool MakeRoom(OutputFile& out, std::size_t count) {
    if (out.used + count <= kOutputBlock) return !out.failed;
    return FlushOutput(out) && count <= kOutputBlock;
}

// Any line, however long and whatever its replacements, piece by piece from `at`.
bool ConvertInPieces(const CodeTable& table, std::string_view line, std::size_t at,
                     OutputFile& out) {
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

}  // namespace

// A line that fits the output buffer is written straight into it: room is made once for the
// line as it is and its CR LF, and again only before a replacement longer than its code.
bool ConvertLine(const CodeTable& table, std::string_view line, OutputFile& out) {
    if (!MakeRoom(out, line.size() + 2)) return ConvertInPieces(table, line, 0, out);
    char* const base = out.buffer.data();
    char* to = base + out.used;
    std::size_t at = 0;
    for (;;) {
        const std::size_t found = FindMark(line, at);
        to = CopyBytes(to, line.data() + at, found - at);
        if (found == line.size()) break;
        const Replacement r = FindReplacement(table, line, found);
        at = found + r.consumed;
        if (r.text.size() > r.consumed) {
            out.used = static_cast<std::size_t>(to - base);
            if (!MakeRoom(out, r.text.size() + (line.size() - at) + 2)) {
                WriteOutput(out, r.text.data(), r.text.size());
                return ConvertInPieces(table, line, at, out);
            }
            to = base + out.used;
        }
        to = CopyBytes(to, r.text.data(), r.text.size());
    }
    to = CopyBytes(to, "\r\n", 2);
    out.used = static_cast<std::size_t>(to - base);
    return true;
}

ConversionOutcome ConvertLines(const CodeTable& table, TextLineReader& in, OutputFile& out) {
    std::string_view line;
    while (ReadTextLine(in, line)) {
        if (!ConvertLine(table, line, out)) return ConversionOutcome::WriteFailed;
    }
    return in.failed ? ConversionOutcome::ReadFailed : ConversionOutcome::Done;
}
