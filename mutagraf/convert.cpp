#include "mutagraf/convert.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Lines, replacements and the output's buffer all have at least kPiece spare bytes after them
// (see kLineSlack, kReplacementSlack, kOutputSlack): the search may look at 16 bytes at once and
// a piece of up to 16 bytes is moved by one fixed-size copy, with no branch on its length.
constexpr std::size_t kPiece = 16;
static_assert(kLineSlack >= kPiece && kReplacementSlack >= kPiece && kOutputSlack >= kPiece);

// The next backtick at or after `at`, or the line's length.
std::size_t FindMark(std::string_view line, std::size_t at) {
#if defined(__SSE2__)
    const __m128i marks = _mm_set1_epi8(kCodeMark);
    for (; at < line.size(); at += kPiece) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line.data() + at));
        const auto hits = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, marks)));
        if (hits != 0) return std::min(at + std::countr_zero(hits), line.size());
    }
    return line.size();
#else
    const void* mark = std::memchr(line.data() + at, kCodeMark, line.size() - at);
    if (mark == nullptr) return line.size();
    return static_cast<std::size_t>(static_cast<const char*>(mark) - line.data());
#endif
}

char* CopyBytes(char* to, const char* from, std::size_t count) {
    if (count <= kPiece) {
        std::memcpy(to, from, kPiece);
    } else {
        std::memcpy(to, from, count);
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
    std::memcpy(to, "\r\n", 2);
    to += 2;
    out.used = static_cast<std::size_t>(to - base);
    return true;
}

}  // namespace

ConversionOutcome ConvertLines(const CodeTable& table, TextLineReader& in, OutputFile& out) {
    std::string_view line;
    while (ReadTextLine(in, line)) {
        if (!ConvertLine(table, line, out)) return ConversionOutcome::WriteFailed;
    }
    return in.failed ? ConversionOutcome::ReadFailed : ConversionOutcome::Done;
}
