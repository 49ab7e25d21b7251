#include "mutagraf/text_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace {

constexpr char kEndOfFileMark = 26;

// Moves the unread bytes to the front, grows the buffer when a line fills it, and reads more.
// False when nothing more could be read.
std::size_t Capacity(const TextLineReader& r) {
    return r.buffer.size() - kLineSlack;
}

bool FillBuffer(TextLineReader& r) {
    if (r.begin > 0) {
        std::memmove(r.buffer.data(), r.buffer.data() + r.begin, r.end - r.begin);
        r.end -= r.begin;
        r.begin = 0;
    }
    if (r.end == Capacity(r)) {
        if (Capacity(r) >= r.longest) {
            r.failed = true;
            r.error = EOVERFLOW;
            r.atEndOfData = true;
            return false;
        }
        r.buffer.resize(std::min(Capacity(r) * 2, r.longest) + kLineSlack);
    }
    errno = 0;
    const std::size_t got = std::fread(r.buffer.data() + r.end, 1, Capacity(r) - r.end, r.file);
    r.end += got;
    if (got > 0) return true;
    if (std::ferror(r.file)) {
        r.failed = true;
        r.error = errno != 0 ? errno : EIO;
    }
    r.atEndOfData = true;
    return false;
}

// Where the next line ends (the LF, or the end of the data for a last line without one);
// nullptr when there are no more lines.
const char* FindLineEnd(TextLineReader& r) {
    for (;;) {
        const char* from = r.buffer.data() + r.begin + r.scanned;
        const void* lf = std::memchr(from, '\n', r.end - r.begin - r.scanned);
        if (lf != nullptr) return static_cast<const char*>(lf);
        r.scanned = r.end - r.begin;
        if (!r.atEndOfData && FillBuffer(r)) continue;
        if (r.failed || r.begin == r.end) return nullptr;
        return r.buffer.data() + r.end;
    }
}

// Drops every CR of the line in place: the one of a CR LF end and the lone ones alike.
std::size_t DropCarriageReturns(char* line, std::size_t length) {
    char* cr = static_cast<char*>(std::memchr(line, '\r', length));
    if (cr == nullptr) return length;
    char* out = cr;
    for (const char* in = cr + 1; in < line + length; ++in) {
        if (*in != '\r') *out++ = *in;
    }
    return static_cast<std::size_t>(out - line);
}

}  // namespace

void StartLineReader(TextLineReader& reader, std::FILE* file, std::size_t block,
                     std::size_t longest) {
    reader = TextLineReader{};
    reader.file = file;
    reader.longest = longest > 0 ? longest : 1;
    reader.buffer.resize(std::min(block > 0 ? block : 1, reader.longest) + kLineSlack);
}

bool ReadTextLine(TextLineReader& r, std::string_view& line) {
    if (r.finished) return false;
    const char* lineEnd = FindLineEnd(r);
    if (lineEnd == nullptr) {
        r.finished = true;
        return false;
    }
    char* start = r.buffer.data() + r.begin;
    const std::size_t raw = static_cast<std::size_t>(lineEnd - start);
    r.begin += raw + (r.begin + raw < r.end ? 1 : 0);
    r.scanned = 0;
    line = std::string_view(start, DropCarriageReturns(start, raw));
    if (!line.empty() && line[0] == kEndOfFileMark) {
        r.finished = true;
        return false;
    }
    return true;
}
