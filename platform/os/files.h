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

// The Windows folder, where KELMAR.INI is: $KELMAR_WINDIR, else the user's own folder, the
// system's or the data beside the program (the order is in config_folders.h). Returned without
// a trailing slash, in Linux form.
std::string WindowsFolder();
// The current folder, Linux form, no trailing slash (except for "/").
std::string CurrentFolder();
// The running program's full path.
std::string ProgramPath();

}  // namespace plat
