// The converted file is written so that nothing is lost whatever fails, and so that the output
// may name the input itself (the same path, another path, a hard link or a symbolic link):
//   - a regular file, or a name not yet on disk, is written to a new temporary file in the same
//     folder, and only after the whole conversion is written does that file take the output's
//     name; on any failure the temporary file is removed and the old file of that name, if any,
//     is left as it was;
//   - a file that a rename would change (another user's, one with several names, one in a folder
//     we may not write or in a shared sticky folder) is written in place instead: the whole
//     result goes to a temporary first (in the output's folder, else the system's temporary
//     folder), room for it is taken in the file, and only then is it copied over the file's
//     bytes, with the ending signals held; the file keeps its owner, group, mode and links;
//   - a temporary is named ".NAME.mutagraf-PID-XXXXXX" (NAME cut to fit), removed when a signal
//     ends the process, and one left by a process that is gone (killed outright) is removed by
//     the next run that writes NAME;
//   - when the name held a file, the new data is synced to the disk before the rename: a file
//     system may put the rename on the disk before the data, and a crash in between would leave
//     the name on an empty or partial file with the old one gone. Writing back starts after every
//     block, so the final sync waits only for the last blocks. A name that held no file is not
//     synced, like a copy made by cat: a crash can only cost the new file, never older data, and
//     the input is still there to convert again;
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
    bool replacing = false;       // the name held a file: the data is synced before the rename
    bool inPlace = false;         // the result is copied over the file rather than renamed
    std::size_t written = 0;      // bytes handed to the file so far
    std::size_t writtenBack = 0;  // bytes whose writing back to the disk has been started
    bool failed = false;          // a write failed: the result is incomplete
    int error = 0;                // errno of the first failure
};

constexpr std::size_t kOutputBlock = 256 * 1024;
// Spare bytes past kOutputBlock in the buffer: a short piece may be copied as one fixed-size move
// that writes a little past its end, as long as it starts within the block.
constexpr std::size_t kOutputSlack = 16;

// False, with `error` set, when the output cannot be created.
bool CreateOutputFile(OutputFile& out, const std::string& name);
// False once any write has failed; later writes do nothing.
bool WriteOutputSlow(OutputFile& out, const char* bytes, std::size_t count);
// Called for every piece of every line: what fits the buffer is copied here, inline.
inline bool WriteOutput(OutputFile& out, const char* bytes, std::size_t count) {
    if (out.failed || out.used + count > kOutputBlock) {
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
