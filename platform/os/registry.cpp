/*
 * Reads registry values from a text file laid out like an exported registry. RegistryOpenKey reads
 * the whole file again at each call, drops a byte order mark, and hands the text to
 * ParseRegistryKey. ParseRegistryKey keeps the value lines under every header whose upper-cased
 * name equals the wanted key, so a key written under several headers gathers all of their values.
 * RegistryQueryValue searches those values from the last one back, and RegistryCloseKey empties
 * the key.
 */
#include "platform/os/registry.h"

#include <cctype>
#include <cstdlib>
#include <cstring>

#include "platform/os/config_folders.h"
#include "platform/os/files.h"
#include "platform/os/profile.h"

namespace plat {

namespace {

// Chunks stop being added once the text reaches this size, so the text can run up to one chunk
// past it.
constexpr std::size_t kMaxRegistryFile = 1 << 20;  // a registry file is a few lines

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Trim(const std::string& text) {
    std::size_t b = text.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return "";
    return text.substr(b, text.find_last_not_of(" \t\r\n") - b + 1);
}

std::string RootName(RegistryRoot root) {
    return root == RegistryRoot::kLocalMachine ? "HKEY_LOCAL_MACHINE" : "HKEY_CURRENT_USER";
}

// Backslashes are stripped from both ends, so kLocalMachine with "\Software\X\" gives
// "HKEY_LOCAL_MACHINE\SOFTWARE\X". An empty path names the root alone.
std::string KeyName(RegistryRoot root, std::string path) {
    while (!path.empty() && path.back() == '\\') path.pop_back();
    while (!path.empty() && path.front() == '\\') path.erase(path.begin());
    return Upper(path.empty() ? RootName(root) : RootName(root) + "\\" + path);
}

// A quoted string starting at `at`, with \\ and \" read; false when it does not close.
bool ReadQuoted(const std::string& line, std::size_t& at, std::string& out) {
    if (at >= line.size() || line[at] != '"') return false;
    for (++at; at < line.size(); ++at) {
        char c = line[at];
        if (c == '"') {
            ++at;
            return true;
        }
        // A backslash takes the next character as it is. A backslash in the last position is kept
        // as itself, and the string then does not close.
        if (c == '\\' && at + 1 < line.size()) c = line[++at];
        out += c;
    }
    return false;
}

bool ReadNumber(const std::string& text, std::uint32_t& value) {
    // More than eight hex digits would not fit 32 bits. For example, "0000001f" gives 31.
    if (text.empty() || text.size() > 8) return false;
    value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        value = value * 16 + static_cast<std::uint32_t>(
                                 std::isdigit(static_cast<unsigned char>(c))
                                     ? c - '0'
                                     : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10);
    }
    return true;
}

// One value line; false (and the line is ignored) when it is not one.
bool ReadValueLine(const std::string& line, RegistryValue& value) {
    std::size_t at = 0;
    // The caller never passes an empty line. '@' marks the default value, whose name stays empty.
    if (line[0] == '@') {
        at = 1;
    } else if (!ReadQuoted(line, at, value.name)) {
        return false;
    }
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    if (at >= line.size() || line[at] != '=') return false;
    std::string rest = Trim(line.substr(at + 1));
    std::size_t from = 0;
    std::string text;
    // A string must be followed by nothing but blanks. A line like "x"junk falls through, and
    // without "dword:" it is dropped.
    if (ReadQuoted(rest, from, text) && Trim(rest.substr(from)).empty()) {
        value.type = RegistryType::kString;
        value.data.assign(text.begin(), text.end());
        value.data.push_back(0);
        return true;
    }
    std::uint32_t number = 0;
    // "dword:" is matched in any case. The number is stored low byte first, so 0000001f becomes 1f
    // 00 00 00.
    if (Upper(rest.substr(0, 6)) == "DWORD:" && ReadNumber(rest.substr(6), number)) {
        value.type = RegistryType::kNumber;
        for (int i = 0; i < 4; ++i)
            value.data.push_back(static_cast<std::uint8_t>(number >> (8 * i)));
        return true;
    }
    return false;
}

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::FILE* f = OpenFile(path, "rb");
    if (f == nullptr) return false;
    char chunk[4096];
    std::size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && text.size() < kMaxRegistryFile)
        text.append(chunk, got);
    std::fclose(f);
    text = TextWithoutByteOrderMark(text);
    return true;
}

}  // namespace

std::string RegistryFilePath() {
    const char* given = std::getenv("KELMAR_REGISTRY");
    // An empty variable counts as unset.
    if (given != nullptr && *given != 0) return given;
    return FindConfigFile("kelmar.reg");
}

bool ParseRegistryKey(const std::string& text, RegistryRoot root, const std::string& path,
                      std::vector<RegistryValue>& values) {
    std::string wanted = KeyName(root, path);
    bool found = false, inside = false;
    std::size_t at = 0;
    while (at < text.size()) {
        std::size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = Trim(text.substr(at, end - at));
        at = end + 1;
        // Lines starting with ';' are remarks.
        if (line.empty() || line[0] == ';') continue;
        if (line[0] == '[') {
            std::size_t close = line.rfind(']');
            // Any other header, or a malformed one, ends the wanted key's section, so the value
            // lines that follow it are skipped.
            inside = close != std::string::npos && close > 0 &&
                     Upper(line.substr(1, close - 1)) == wanted;
            // The key counts as found from its header alone, even with no values under it.
            found = found || inside;
            continue;
        }
        RegistryValue value;
        if (inside && ReadValueLine(line, value)) values.push_back(std::move(value));
    }
    return found;
}

bool RegistryOpenKey(RegistryRoot root, const std::string& path, RegistryKey& key) {
    // The key is reset first, so a missing file leaves it closed and empty.
    key = RegistryKey{};
    std::string text;
    if (!ReadWholeFile(RegistryFilePath(), text)) return false;
    key.open = ParseRegistryKey(text, root, path, key.values);
    return key.open;
}

bool RegistryQueryValue(const RegistryKey& key, const std::string& name, RegistryType& type,
                        std::size_t& size, std::uint8_t* data) {
    if (!key.open) return false;
    // A later line for the same name wins, as when a file is imported.
    for (auto v = key.values.rbegin(); v != key.values.rend(); ++v) {
        if (Upper(v->name) != Upper(name)) continue;
        type = v->type;
        if (data != nullptr) {
            // With a buffer that is too small, the call returns false and size keeps the caller's
            // number. With data null, size reports the number of bytes needed.
            if (size < v->data.size()) return false;
            std::memcpy(data, v->data.data(), v->data.size());
        }
        size = v->data.size();
        return true;
    }
    return false;
}

void RegistryCloseKey(RegistryKey& key) {
    key = RegistryKey{};
}

}  // namespace plat
