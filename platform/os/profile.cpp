// The profile (INI file) reader. The file is read whole whatever its line lengths, once for as
// long as it does not change; values are cut only when copied out, to the caller's capacity.
#include "platform/os/profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>

#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "platform/os/visible_text.h"

namespace plat {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Unquote(std::string_view s) {
    if (s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front()) {
        return s.substr(1, s.size() - 2);
    }
    return s;
}

// A bare name (no folder separator) is the file of that name in the Windows folder.
std::string ProfilePath(const char* fileName) {
    if (std::strchr(fileName, '/') || std::strchr(fileName, '\\') ||
        (std::isalpha(static_cast<unsigned char>(fileName[0])) && fileName[1] == ':')) {
        return fileName;
    }
    return WindowsFolder() + "/" + fileName;
}

// Characters the code page lacks become "?", as the platform's own conversion makes them.
char CodePageByte(char32_t codePoint) {
    unsigned char byte = '?';
    if (!CodePointToCp1252(codePoint, byte)) byte = '?';
    return static_cast<char>(byte);
}

std::string Utf8TextToCp1252(std::string_view bytes) {
    std::string out;
    std::size_t at = 0;
    char32_t codePoint = 0;
    while (at < bytes.size()) {
        out += NextUtf8CodePoint(bytes, at, codePoint) ? CodePageByte(codePoint) : '?';
    }
    return out;
}

std::string Utf16ToCp1252(std::string_view bytes, bool bigEndian) {
    std::string out;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2) {
        unsigned char a = static_cast<unsigned char>(bytes[i]);
        unsigned char b = static_cast<unsigned char>(bytes[i + 1]);
        char16_t unit = bigEndian ? char16_t(a << 8 | b) : char16_t(b << 8 | a);
        if (unit >= 0xDC00 && unit <= 0xDFFF)
            continue;  // a pair gives one "?", from its first half
        out += CodePageByte(unit);
    }
    return out;
}

// The file's text in Windows-1252: a file saved as UTF-16 (either order) or UTF-8 announces it
// with a byte-order mark; a file without one is taken as it is.
std::string DecodeProfileText(const std::string& bytes) {
    std::string_view text = bytes;
    if (text.substr(0, 3) == "\xEF\xBB\xBF") return Utf8TextToCp1252(text.substr(3));
    if (text.substr(0, 2) == "\xFF\xFE") return Utf16ToCp1252(text.substr(2), false);
    if (text.substr(0, 2) == "\xFE\xFF") return Utf16ToCp1252(text.substr(2), true);
    return bytes;
}

// The next line of text from `at` without its line end (CR LF, LF or CR alone); false at the end.
bool NextLine(std::string_view text, std::size_t& at, std::string_view& line) {
    if (at >= text.size()) return false;
    std::size_t end = text.find_first_of("\r\n", at);
    if (end == std::string_view::npos) end = text.size();
    line = text.substr(at, end - at);
    at = end + 1;
    if (end < text.size() && text[end] == '\r' && at < text.size() && text[at] == '\n') ++at;
    return true;
}

// The section name of a "[NAME]" line; a line without the closing bracket names the rest.
std::string_view SectionName(std::string_view line) {
    line.remove_prefix(1);
    std::size_t close = line.find(']');
    if (close != std::string_view::npos) line = line.substr(0, close);
    return TrimProfileBlanks(line);
}

// The last file read and what identifies its version on the disk. A file changed within a
// second of being read may change again without its time showing it (the file system's clock is
// coarse), so such a copy is read afresh; an older file is read once.
struct ProfileCache {
    std::string path;
    struct stat seen {};
    std::time_t readAt = 0;
    bool valid = false;
    std::string text;
    std::string refused;  // the last file refused and why, told once
};

ProfileCache& Cache() {
    static ProfileCache cache;
    return cache;
}

bool SameVersion(const struct stat& a, const struct stat& b) {
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino && a.st_size == b.st_size &&
           a.st_mtim.tv_sec == b.st_mtim.tv_sec && a.st_mtim.tv_nsec == b.st_mtim.tv_nsec &&
           a.st_ctim.tv_sec == b.st_ctim.tv_sec && a.st_ctim.tv_nsec == b.st_ctim.tv_nsec;
}

// A file that exists but cannot be used is told on standard error, once for as long as it
// stays so: the values fall back to their defaults, and without a word the user would only meet
// a later, unrelated failure.
void TellRefused(const std::string& path, const std::string& why) {
    ProfileCache& c = Cache();
    if (c.refused == path + why) return;
    std::fprintf(stderr, "%s %s; defaults are used\n", VisibleText(Cp1252ToUtf8(path)).c_str(),
                 why.c_str());
    c.refused = path + why;
}

// The open file, without waiting on a FIFO; -1 when it cannot be opened (told unless missing).
int OpenProfile(const std::string& path) {
    const int fd = ::open(ResolvePath(path).c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0 && errno != ENOENT && errno != ENOTDIR && errno != EISDIR)
        TellRefused(path, SmallFileReadText(SmallFileRead::Failed, errno, kLargestProfile));
    return fd;
}

bool StillCurrent(const ProfileCache& c, const std::string& path, const struct stat& info) {
    return c.valid && c.path == path && SameVersion(info, c.seen) &&
           info.st_mtim.tv_sec + 1 < c.readAt;
}

// The text of the file, from the copy read before while the file has not changed. Only a regular
// file is read, and never past kLargestProfile: a device would never end, a FIFO might never
// answer.
const std::string* ReadProfileText(const char* fileName) {
    ProfileCache& c = Cache();
    const std::string path = ProfilePath(fileName);
    const int fd = OpenProfile(path);
    if (fd < 0) return nullptr;
    struct stat info {};
    if (::fstat(fd, &info) == 0 && StillCurrent(c, path, info)) {
        ::close(fd);
        return &c.text;
    }
    c.valid = false;
    std::string bytes;
    int failure = 0;
    const SmallFileRead outcome = ReadOpenSmallFile(fd, kLargestProfile, bytes, &failure);
    ::close(fd);
    if (outcome != SmallFileRead::Read) {
        // A folder of that name is no file at all, and is passed over in silence as before.
        if (!S_ISDIR(info.st_mode))
            TellRefused(path, SmallFileReadText(outcome, failure, kLargestProfile));
        return nullptr;
    }
    c.text = DecodeProfileText(bytes);
    c.path = path;
    c.seen = info;
    c.readAt = std::time(nullptr);
    c.valid = true;
    c.refused.clear();
    return &c.text;
}

bool FindValue(const char* section, const char* key, const char* fileName, std::string& value) {
    if (!section || !key || !fileName || !*fileName) return false;
    const std::string* text = ReadProfileText(fileName);
    if (!text) return false;
    const std::string_view whole = *text;
    std::size_t at = 0;
    std::string_view line;
    bool inSection = false;
    while (NextLine(whole, at, line)) {
        std::string_view text = TrimProfileBlanks(line);
        if (text.empty() || text.front() == ';') continue;
        if (text.front() == '[') {
            if (inSection) break;  // the first section of that name is the only one read
            inSection = EqualIgnoringCase(SectionName(text), section);
            continue;
        }
        if (!inSection) continue;
        std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        if (!EqualIgnoringCase(TrimProfileBlanks(text.substr(0, equals)), key)) continue;
        value = std::string(Unquote(TrimProfileBlanks(text.substr(equals + 1))));
        return true;
    }
    return false;
}

// The platform drops the blanks at the end of a default, as it does at the end of a value.
std::string DefaultValue(const char* defaultValue) {
    std::string_view text = defaultValue ? defaultValue : "";
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return std::string(text);
}

}  // namespace

std::size_t GetProfileString(const char* section, const char* key, const char* defaultValue,
                             char* out, std::size_t capacity, const char* fileName) {
    if (!out || capacity == 0) return 0;
    std::string value;
    if (!FindValue(section, key, fileName, value)) value = DefaultValue(defaultValue);
    std::size_t n = value.size() < capacity - 1 ? value.size() : capacity - 1;
    std::memcpy(out, value.data(), n);
    out[n] = '\0';
    return n;
}

std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, std::size_t capacity,
                             const std::string& fileName) {
    if (capacity == 0) return std::string();
    std::string value;
    if (!FindValue(section.c_str(), key.c_str(), fileName.c_str(), value)) {
        value = DefaultValue(defaultValue.c_str());
    }
    if (value.size() > capacity - 1) value.resize(capacity - 1);
    return value;
}

}  // namespace plat

namespace plat {

std::string_view TrimProfileBlanks(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

std::string TextWithoutByteOrderMark(const std::string& bytes) {
    return DecodeProfileText(bytes);
}

}  // namespace plat
