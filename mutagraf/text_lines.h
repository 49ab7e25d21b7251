// Reading a text file line by line, the way every text file of the program is read (the file
// to convert and the code table alike):
//   - a line ends at LF or CR LF, and the line end is not part of the line;
//   - every other CR is dropped and the line goes on;
//   - a byte 26 (Ctrl+Z) at the start of a line ends the file; inside a line it is data;
//   - a last line without a line end is a line like any other (even if it held only CRs).
// A line may be up to kLongestLine bytes long (CRs included); a longer one, like the endless line
// of /dev/zero, is refused as a read failure with EOVERFLOW, so that no input can take more
// memory than that. The reader keeps one buffer, which grows only as far as the longest line
// needs, so memory does not depend on the size of the file.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string_view>
#include <vector>

struct TextLineReader {
    std::FILE* file = nullptr;  // not owned
    std::vector<char> buffer;
    std::size_t begin = 0;     // first byte not yet given out
    std::size_t end = 0;       // end of the bytes read
    std::size_t scanned = 0;   // bytes from begin already known to hold no LF
    bool atEndOfData = false;  // the file has no more bytes
    bool finished = false;     // no more lines: end of file, Ctrl+Z or a read failure
    bool failed = false;       // a read failed
    int error = 0;             // errno of the failed read
    std::size_t longest = 0;   // the longest line taken (kLongestLine, less in tests)
};

constexpr std::size_t kTextReadBlock = 256 * 1024;
constexpr std::size_t kLongestLine = 64 * 1024 * 1024;
// Every line the reader gives is followed in memory by at least this many readable bytes (not
// part of the line), so that the conversion may move short pieces as one fixed-size copy.
constexpr std::size_t kLineSlack = 16;

// `block` is the first size of the buffer; tests make it small to put line ends on its edges, and
// `longest` small to reach the limit.
void StartLineReader(TextLineReader& reader, std::FILE* file, std::size_t block = kTextReadBlock,
                     std::size_t longest = kLongestLine);
// The next line, valid until the next call. False when there are no more lines; `failed` then
// tells a read failure from the end of the file.
bool ReadTextLine(TextLineReader& reader, std::string_view& line);
