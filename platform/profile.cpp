// The profile (INI file) reader. Lines are read whole whatever their length; values are cut
// only when copied out, to the caller's capacity.
#include "platform/profile.h"

#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "platform/cp1252.h"
#include "platform/files.h"

namespace plat {
namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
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

// Reads one line of any length without its line end; false at the end of the file.
bool ReadLine(std::FILE* file, std::string& line) {
    line.clear();
    int c = 0;
    bool any = false;
    while ((c = std::getc(file)) != EOF) {
        any = true;
        if (c == '\n') break;
        line += static_cast<char>(c);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return any;
}

// The section name of a "[NAME]" line; a line without the closing bracket names the rest.
std::string_view SectionName(std::string_view line) {
    line.remove_prefix(1);
    std::size_t close = line.find(']');
    if (close != std::string_view::npos) line = line.substr(0, close);
    return Trim(line);
}

bool FindValue(const char* section, const char* key, const char* fileName, std::string& value) {
    if (!section || !key || !fileName || !*fileName) return false;
    std::FILE* file = OpenFile(ProfilePath(fileName), "rb");
    if (!file) return false;
    std::string line;
    bool inSection = false;
    bool first = true;
    bool found = false;
    while (!found && ReadLine(file, line)) {
        std::string_view text = line;
        if (first && text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
        first = false;
        text = Trim(text);
        if (text.empty() || text.front() == ';') continue;
        if (text.front() == '[') {
            if (inSection) break;  // the first section of that name is the only one read
            inSection = EqualIgnoringCase(SectionName(text), section);
            continue;
        }
        if (!inSection) continue;
        std::size_t equals = text.find('=');
        if (equals == std::string_view::npos) continue;
        if (!EqualIgnoringCase(Trim(text.substr(0, equals)), key)) continue;
        value = std::string(Unquote(Trim(text.substr(equals + 1))));
        found = true;
    }
    std::fclose(file);
    return found;
}

}  // namespace

std::size_t GetProfileString(const char* section, const char* key, const char* defaultValue,
                             char* out, std::size_t capacity, const char* fileName) {
    if (!out || capacity == 0) return 0;
    std::string value;
    if (!FindValue(section, key, fileName, value)) value = defaultValue ? defaultValue : "";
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
    if (!FindValue(section.c_str(), key.c_str(), fileName.c_str(), value)) value = defaultValue;
    if (value.size() > capacity - 1) value.resize(capacity - 1);
    return value;
}

}  // namespace plat
