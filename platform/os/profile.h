// The profile (INI file) reader, with the semantics the configuration was written for:
//   - sections and keys are matched without regard to case;
//   - blanks around the "=" and at both ends of a value are ignored;
//   - a value wholly enclosed in matching quotes (' or ") loses them;
//   - lines starting with ";" are comments;
//   - the first of duplicate sections or keys wins;
//   - a missing file, section or key gives the default;
//   - a bare file name (no folder separator) means that file in the Windows folder;
//   - blanks at the end of the default are dropped;
//   - lines end in CR LF, LF or CR alone, and are read safely whatever their length;
//   - a file saved as UTF-16 (little or big endian) or UTF-8 with a byte-order mark is read
//     as Windows-1252 text ("?" for characters the code page lacks);
//   - the last file read is kept, and read again only when it changes on the disk, so that the
//     many values read at start-up cost one reading;
//   - a file larger than kLargestProfile, one that is not a regular file (a device, a FIFO) and
//     one that cannot be read are not read (every value is its default), and standard error says
//     so once, naming the file.
#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace plat {

// The capacity for a value that is a path or a command: paths are never cut, so this only bounds
// what a damaged file can make the program hold.
constexpr std::size_t kPathCapacity = 4096;
// The largest profile read: far more than any configuration needs, small enough that a damaged
// or hostile file costs nothing noticeable.
constexpr std::size_t kLargestProfile = 1024 * 1024;

// A name or value of the file without the blanks (spaces, tabs) around it; the reader and the
// writer take lines apart alike.
std::string_view TrimProfileBlanks(std::string_view s);

// Copies at most capacity - 1 characters of the value (or of the default) to out, always
// terminates it (when capacity > 0), and returns the number of characters copied.
std::size_t GetProfileString(const char* section, const char* key, const char* defaultValue,
                             char* out, std::size_t capacity, const char* fileName);

// Convenience form: the same rules, result as a string cut to capacity - 1.
std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, std::size_t capacity,
                             const std::string& fileName);

// A text file's bytes in Windows-1252: UTF-16 (either order) or UTF-8 announced by a byte-order
// mark is converted ("?" for characters the code page lacks); without a mark the bytes are taken
// as they are. Shared with the registry files, which the platform's editor exports as UTF-16.
std::string TextWithoutByteOrderMark(const std::string& bytes);

}  // namespace plat
