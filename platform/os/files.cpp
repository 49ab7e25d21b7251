// Windows-style paths on this machine: separators, drive letters, and names matched without
// regard to case when the exact name does not exist.
#include "platform/os/files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/os/cp1252.h"

namespace plat {
namespace {

bool Exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

std::string Join(const std::string& folder, const std::string& name) {
    if (folder.empty()) return name;
    if (folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string DriveRoot() {
    const char* root = std::getenv("KELMAR_DRIVE_ROOT");
    if (!root || !*root) return "/";
    return root;
}

// "c:\tarvel\som" becomes ROOT/tarvel/som, and so does "\tarvel\som" (the root of the
// current drive); backslashes become slashes. A path that starts with a slash is a path of this
// machine and keeps its root.
std::string MapWindowsForm(const std::string& path) {
    std::string s = path;
    bool driveRooted = !s.empty() && s[0] == '\\' && (s.size() < 2 || s[1] != '\\');
    for (char& c : s) {
        if (c == '\\') c = '/';
    }
    s.erase(std::unique(s.begin(), s.end(), [](char a, char b) { return a == '/' && b == '/'; }),
            s.end());
    bool driveLetter =
        s.size() >= 2 && std::isalpha(static_cast<unsigned char>(s[0])) && s[1] == ':';
    if (driveLetter || driveRooted) {
        std::string rest = s.substr(driveLetter ? 2 : 0);
        std::size_t skip = rest.find_first_not_of('/');
        rest = skip == std::string::npos ? std::string() : rest.substr(skip);
        std::string root = DriveRoot();
        s = rest.empty() ? root : Join(root, rest);
    }
    return s;
}

// A file name as the disk has it may be UTF-8 while the system asks in Windows-1252: both
// forms of the disk's name are tried.
bool SameName(const std::string& wanted, const char* onDisk) {
    if (EqualIgnoringCase(wanted, onDisk)) return true;
    std::size_t dropped = 0;
    std::string converted = Utf8ToCp1252(onDisk, &dropped);
    return dropped == 0 && EqualIgnoringCase(wanted, converted);
}

// The entry of `folder` whose name equals `name` without regard to case; when several do, the
// first in byte order, so that the choice is the same every time.
bool FindIgnoringCase(const std::string& folder, const std::string& name, std::string& found) {
    DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!dir) return false;
    bool any = false;
    while (struct dirent* entry = ::readdir(dir)) {
        if (!SameName(name, entry->d_name)) continue;
        if (!any || std::strcmp(entry->d_name, found.c_str()) < 0) found = entry->d_name;
        any = true;
    }
    ::closedir(dir);
    return any;
}

// A name that is already well-formed UTF-8 with letters beyond ASCII came from this machine (a
// folder of the environment); any other is the system's Windows-1252.
bool IsUtf8Text(const std::string& name) {
    bool beyondAscii = false;
    for (std::size_t at = 0; at < name.size();) {
        if (static_cast<unsigned char>(name[at]) >= 0x80) beyondAscii = true;
        char32_t cp = 0;
        if (!NextUtf8CodePoint(name, at, cp)) return false;
    }
    return beyondAscii;
}

// The name a new file gets on the disk: UTF-8, the encoding of this machine's file names, so
// that "sa\xEDda.txt" typed in the console is "saída.txt" to every other program.
std::string DiskName(const std::string& name) {
    if (IsUtf8Text(name)) return name;
    return Cp1252ToUtf8(name);
}

std::vector<std::string> SplitComponents(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t slash = path.find('/', start);
        if (slash == std::string::npos) slash = path.size();
        if (slash > start) parts.push_back(path.substr(start, slash - start));
        start = slash + 1;
    }
    return parts;
}

std::string MatchIgnoringCase(const std::string& path) {
    std::string built = path[0] == '/' ? "/" : "";
    std::vector<std::string> parts = SplitComponents(path);
    for (std::size_t i = 0; i < parts.size(); ++i) {
        const std::string& part = parts[i];
        std::string exact = Join(built, part);
        std::string found;
        if (part == "." || part == ".." || Exists(exact)) {
            built = exact;
        } else if (FindIgnoringCase(built, part, found)) {
            built = Join(built, found);
        } else {
            // Nothing on disk fits (a file about to be created): the rest is named as the
            // file system names things.
            for (std::size_t j = i; j < parts.size(); ++j) built = Join(built, DiskName(parts[j]));
            break;
        }
    }
    if (path.back() == '/' && built.back() != '/') built += '/';
    return built;
}

std::string WithoutTrailingSlashes(std::string path) {
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}

}  // namespace

std::string ResolvePath(const std::string& path) {
    std::string mapped = MapWindowsForm(path);
    if (mapped.empty() || Exists(mapped)) return mapped;
    return MatchIgnoringCase(mapped);
}

std::FILE* OpenFile(const std::string& path, const char* mode) {
    if (!mode || path.empty()) return nullptr;
    return std::fopen(ResolvePath(path).c_str(), mode);
}

bool FileExists(const std::string& path) {
    if (path.empty()) return false;
    struct stat info;
    return ::stat(ResolvePath(path).c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

long long FileSize(const std::string& path) {
    if (path.empty()) return -1;
    struct stat info;
    if (::stat(ResolvePath(path).c_str(), &info) != 0 || S_ISDIR(info.st_mode)) return -1;
    return static_cast<long long>(info.st_size);
}

namespace {

// Reads at most `room` bytes more; false on a failure of the read itself.
bool ReadAtMost(int fd, std::size_t room, std::string& bytes) {
    char chunk[16384];
    for (;;) {
        const std::size_t want = room < sizeof chunk ? room : sizeof chunk;
        if (want == 0) return true;
        const ssize_t n = ::read(fd, chunk, want);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        bytes.append(chunk, static_cast<std::size_t>(n));
        room -= static_cast<std::size_t>(n);
    }
}

}  // namespace

std::string FolderOfPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOfPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool FollowLinks(std::string& path, int& error) {
    constexpr int kMostLinksFollowed = 40;
    for (int hop = 0; hop < kMostLinksFollowed; ++hop) {
        struct stat info;
        if (::lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return true;
        std::vector<char> link(PATH_MAX);
        const ssize_t n = ::readlink(path.c_str(), link.data(), link.size() - 1);
        if (n <= 0) {
            error = n < 0 ? errno : ENOENT;
            return false;
        }
        const std::string to(link.data(), static_cast<std::size_t>(n));
        path = to[0] == '/' ? to : FolderOfPath(path) + "/" + to;
    }
    error = ELOOP;
    return false;
}

bool WriteWhole(int fd, const std::string& bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

SmallFileRead ReadOpenSmallFile(int fd, std::size_t largest, std::string& bytes, int* error) {
    bytes.clear();
    int ignored = 0;
    int& failure = error ? *error : ignored;
    struct stat info;
    if (::fstat(fd, &info) != 0) {
        failure = errno;
        return SmallFileRead::Failed;
    }
    if (!S_ISREG(info.st_mode)) return SmallFileRead::NotRegular;
    if (info.st_size > static_cast<off_t>(largest)) return SmallFileRead::TooLarge;
    // The size may grow while it is read: one byte past the limit tells.
    if (!ReadAtMost(fd, largest + 1, bytes)) {
        failure = errno;
        bytes.clear();
        return SmallFileRead::Failed;
    }
    if (bytes.size() <= largest) return SmallFileRead::Read;
    bytes.clear();
    return SmallFileRead::TooLarge;
}

SmallFileRead ReadSmallFile(const std::string& path, std::size_t largest, std::string& bytes,
                            int* error) {
    bytes.clear();
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = path.empty() ? -1
                                : ::open(ResolvePath(path).c_str(),
                                         O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) {
        const int failure = path.empty() ? ENOENT : errno;
        if (error) *error = failure;
        return failure == ENOENT ? SmallFileRead::Missing : SmallFileRead::Failed;
    }
    const SmallFileRead outcome = ReadOpenSmallFile(fd, largest, bytes, error);
    ::close(fd);
    return outcome;
}

std::string SmallFileReadText(SmallFileRead outcome, int error, std::size_t largest) {
    switch (outcome) {
        case SmallFileRead::Read:
            return std::string();
        case SmallFileRead::Missing:
            return "is missing";
        case SmallFileRead::NotRegular:
            return "is not a regular file";
        case SmallFileRead::TooLarge:
            return "is larger than " + std::to_string(largest) + " bytes";
        case SmallFileRead::Failed:
            break;
    }
    return "cannot be read (" + std::string(std::strerror(error)) + ")";
}

std::string CurrentFolder() {
    std::vector<char> buffer(4096);
    for (;;) {
        if (::getcwd(buffer.data(), buffer.size())) return WithoutTrailingSlashes(buffer.data());
        if (errno != ERANGE || buffer.size() > (1u << 20)) return ".";
        buffer.resize(buffer.size() * 2);
    }
}

std::string ProgramPath() {
    std::vector<char> buffer(4096);
    for (;;) {
        ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size());
        if (n < 0) return std::string();
        if (static_cast<std::size_t>(n) < buffer.size()) return std::string(buffer.data(), n);
        if (buffer.size() > (1u << 20)) return std::string();
        buffer.resize(buffer.size() * 2);
    }
}

}  // namespace plat
