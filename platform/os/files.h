// Files, folders and paths. The configuration speaks in Windows paths ("c:\tarvel\som\",
// "\kelmar\codmat.amb"); every file the system opens goes through ResolvePath, which maps them
// onto this machine:
//   - backslashes become slashes;
//   - a drive-letter prefix "X:" is replaced by the drive root, $KELMAR_DRIVE_ROOT if set, else
//     "/" (so "c:\tarvel" is "/tarvel"); a path starting with one backslash ("\kelmar\x.amb",
//     the root of the current drive) starts at the drive root too, while one starting with "/"
//     is a path of this machine;
//   - when the exact path does not exist, each component is matched without regard to case
//     (the family's data comes from a case-insensitive file system), and a name on the disk in
//     UTF-8 matches the same name asked for in Windows-1252;
//   - what matches nothing on the disk (a file about to be created) is named in UTF-8, as this
//     machine names files, so that other programs find it by the name the user typed.
#pragma once
#include <cstddef>
#include <cstdio>
#include <string>

namespace plat {

std::string ResolvePath(const std::string& path);

// fopen of the resolved path. Mode as for fopen ("rb", "wb", "r", "w").
std::FILE* OpenFile(const std::string& path, const char* mode);
// True for an existing entry that is not a folder.
bool FileExists(const std::string& path);
// Size in bytes, or -1 when the file cannot be examined.
long long FileSize(const std::string& path);

// The folder part of a path of this machine ("." for a bare name, "/" at the root) and its last
// name.
std::string FolderOfPath(const std::string& path);
std::string NameOfPath(const std::string& path);
// Follows symbolic links to the file they name, even one not created yet; false with errno in
// `error` when a link cannot be read or they go round (ELOOP).
bool FollowLinks(std::string& path, int& error);
// Writes all of the bytes, across short writes and interruptions; false on a failure (errno).
bool WriteWhole(int fd, const std::string& bytes);

// What reading a small file came to. Only regular files are read: a device never ends and a FIFO
// may never answer, so both are refused without waiting, as a folder is.
enum class SmallFileRead { Read, Missing, NotRegular, TooLarge, Failed };
// Reads the whole file into `bytes` when it is a regular file of at most `largest` bytes; never
// reads more than largest + 1 bytes whatever the file claims. `error` gets errno for Failed.
SmallFileRead ReadSmallFile(const std::string& path, std::size_t largest, std::string& bytes,
                            int* error = nullptr);
// The same for a file already open (read from where it stands; the descriptor stays open).
SmallFileRead ReadOpenSmallFile(int fd, std::size_t largest, std::string& bytes,
                                int* error = nullptr);
// Why the file was not read, in words ("is not a regular file", "cannot be read (Permission
// denied)"), to follow the file's name in a message; empty for Read.
std::string SmallFileReadText(SmallFileRead outcome, int error, std::size_t largest);

// The Windows folder, where KELMAR.INI is: $KELMAR_WINDIR, else the user's own folder, the
// system's or the data beside the program (the order is in config_folders.h). Returned without
// a trailing slash, in Linux form.
std::string WindowsFolder();
// The current folder, Linux form, no trailing slash (except for "/").
std::string CurrentFolder();
// The running program's full path.
std::string ProgramPath();

}  // namespace plat
