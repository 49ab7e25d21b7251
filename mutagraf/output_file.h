// The converted file is written so that nothing is lost whatever fails, and so that the output
// may name the input itself (the same path, another path, a hard link or a symbolic link):
//   - a regular file, or a name not yet on disk, is written to a new temporary file in the same
//     folder, and only after the whole conversion is written and flushed to the disk does that
//     file take the output's name; on any failure the temporary file is removed and the old file
//     of that name, if any, is left as it was;
//   - a symbolic link is followed, so the file it points to is the one replaced;
//   - a device, pipe or socket (/dev/null, /dev/full, a FIFO) is written directly, since it
//     cannot be replaced.
#pragma once
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

struct OutputFile {
    int fd = -1;
    std::string target;     // the path on disk that receives the result
    std::string temporary;  // the file written until it is complete; empty when direct
    std::vector<char> buffer;
    std::size_t used = 0;
    bool failed = false;  // a write failed: the result is incomplete
    int error = 0;        // errno of the first failure
};

constexpr std::size_t kOutputBlock = 256 * 1024;

// False, with `error` set, when the output cannot be created.
bool CreateOutputFile(OutputFile& out, const std::string& name);
// False once any write has failed; later writes do nothing.
bool WriteOutputSlow(OutputFile& out, const char* bytes, std::size_t count);
// Called for every piece of every line: what fits the buffer is copied here, inline.
inline bool WriteOutput(OutputFile& out, const char* bytes, std::size_t count) {
    if (out.failed || out.used + count > out.buffer.size()) {
        return WriteOutputSlow(out, bytes, count);
    }
    std::memcpy(out.buffer.data() + out.used, bytes, count);
    out.used += count;
    return true;
}
// Writes out what the buffer holds. False once any write has failed.
bool FlushOutput(OutputFile& out);
// Flushes, syncs and puts the result in place. False, with nothing replaced, on a failure.
bool CommitOutputFile(OutputFile& out);
// Closes and removes what was written; the output's old file stays as it was.
void AbandonOutputFile(OutputFile& out);
