// KELMAR.INI, the configuration file that the whole program family shares: which copy is read,
// the folder marker "@" in values, and how numbers and on/off values are read.
#include "speech/config.h"

#include <cctype>
#include <cstdint>
#include <iostream>
#include <vector>

#include "platform/os/config_folders.h"
#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "platform/os/profile.h"
#include "platform/os/profile_write.h"

namespace {

constexpr char kIniName[] = "KELMAR.INI";
// Values are folders, files and programs: they are never cut.
constexpr std::size_t kValueCapacity = plat::kPathCapacity;
constexpr long kLargestNumber = 2147483647L;

struct ConfigState {
    std::string startFolder;
    bool startFolderTaken = false;
};

ConfigState& State() {
    static ConfigState state;
    return state;
}

// The copy in the Windows folder wins; the bare name makes the profile reader look there.
std::string ChooseConfigFile() {
    if (plat::FileExists(plat::WindowsFolder() + "/" + kIniName)) return kIniName;
    return StartFolder() + "\\" + kIniName;
}

std::string FamilyFolder(const std::string& file) {
    const std::string folder =
        plat::GetProfileString("KELMAR", "PGMKELMAR", "", kValueCapacity, file);
    if (folder.empty() || folder[0] == '@') return StartFolder();
    return folder;
}

// A value being expanded, with a mark on every byte that came from an inserted folder.
struct MarkedText {
    std::string text;
    std::vector<bool> inserted;

    bool IsMarker(std::size_t i) const { return text[i] == '@' && !inserted[i]; }
    void ReplaceAt(std::size_t i, const std::string& folder) {
        text.replace(i, 1, folder);
        inserted.erase(inserted.begin() + static_cast<std::ptrdiff_t>(i));
        inserted.insert(inserted.begin() + static_cast<std::ptrdiff_t>(i), folder.size(), true);
    }
};

// Replaces a leading "@" and every "@\" by the family folder. A folder that holds a marker
// itself (or begins or ends with "@") would be inserted over and over, so an "@" that came in
// with an inserted folder is never a marker: each pass consumes one "@" of the value itself,
// and the expansion ends after at most as many passes as the value has. Values whose expansion
// ends anyway come out exactly as if the folder's markers were live.
std::string ExpandFolderMarkers(const std::string& value, const std::string& file) {
    MarkedText v{value, std::vector<bool>(value.size(), false)};
    std::string folder;
    bool folderRead = false;
    auto family = [&]() -> const std::string& {
        if (!folderRead) folder = FamilyFolder(file);
        folderRead = true;
        return folder;
    };
    std::size_t searchFrom = 0;
    while (!v.text.empty()) {
        if (v.IsMarker(0)) {
            v.ReplaceAt(0, family());
            searchFrom = 0;
            continue;
        }
        std::size_t i = searchFrom;
        while (i + 1 < v.text.size() && !(v.IsMarker(i) && v.text[i + 1] == '\\')) ++i;
        if (i + 1 >= v.text.size()) break;
        v.ReplaceAt(i, family());
        // Only the byte before the insertion can have become the start of a new marker.
        searchFrom = i > 0 ? i - 1 : 0;
    }
    return v.text;
}

int DigitValue(char c, bool hex) {
    if (c >= '0' && c <= '9') return c - '0';
    if (!hex) return -1;
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

ConfigNumber ParseNumber(const std::string& text, bool allowHex) {
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    bool hex = false;
    if (allowHex && i < text.size() && text[i] == '$') {
        hex = true;
        ++i;
    } else if (allowHex && i + 1 < text.size() && text[i] == '0' &&
               (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    const long base = hex ? 16 : 10;
    const long limit = negative ? kLargestNumber + 1 : kLargestNumber;
    long value = 0;
    int overflow = 0;
    std::size_t digits = 0;
    for (; i < text.size(); ++i, ++digits) {
        const int d = DigitValue(text[i], hex);
        if (d < 0) break;
        if (value > (limit - d) / base) {
            overflow = negative ? -1 : 1;
            break;
        }
        value = value * base + d;
    }
    ConfigNumber result;
    result.overflow = overflow;
    result.valid = digits > 0 && i == text.size();
    result.value = result.valid && negative ? -value : value;
    return result;
}

}  // namespace

bool WriteConfigValue(const std::string& section, const std::string& key,
                      const std::string& value) {
    const std::string read = ChooseConfigFile();
    const std::string from = read == kIniName ? plat::WindowsFolder() + "/" + kIniName : read;
    const std::string folder = plat::WritableConfigFolder(plat::CurrentConfigPlaces());
    const std::string own = plat::ResolvePath(folder + "/" + kIniName);
    std::string error = "no folder of the user's own: HOME is not set";
    if (!folder.empty() && plat::MakeOwnConfigFile(from, own, error) &&
        plat::WriteProfileString(section, key, value, own, error)) {
        return true;
    }
    std::cerr << "KELMAR.INI: [" << section << "] " << key
              << " not kept: " << plat::Cp1252ToUtf8(error) << "\n";
    return false;
}

std::string ReadConfigValue(const std::string& section, const std::string& key) {
    const std::string file = ChooseConfigFile();
    const std::string value = plat::GetProfileString(section, key, "", kValueCapacity, file);
    return ExpandFolderMarkers(value, file);
}

ConfigNumber ConfigInteger(const std::string& text) {
    return ParseNumber(text, true);
}

ConfigNumber ConfigDecimal(const std::string& text) {
    return ParseNumber(text, false);
}

long HeldSetting(const std::string& section, const std::string& key, const std::string& text,
                 const ConfigNumber& number, const SettingRange& range) {
    long value = number.value;
    if (number.overflow != 0) value = number.overflow < 0 ? range.least - 1 : range.most + 1;
    if (value >= range.least && value <= range.most) return value;
    const long used = value < range.least ? range.least : range.most;
    std::cerr << "KELMAR.INI: [" << section << "] " << key << "=" << text
              << " is outside its range " << range.least << " to " << range.most
              << (*range.unit ? " " : "") << range.unit << "; " << used << " is used\n";
    return used;
}

bool ConfigSwitch(const std::string& text) {
    return !text.empty() && std::toupper(static_cast<unsigned char>(text[0])) != 'N';
}

const std::string& StartFolder() {
    if (!State().startFolderTaken) TakeStartFolder();
    return State().startFolder;
}

void TakeStartFolder() {
    ConfigState& state = State();
    state.startFolder = plat::CurrentFolder();
    if (!state.startFolder.empty() &&
        (state.startFolder.back() == '/' || state.startFolder.back() == '\\')) {
        state.startFolder.pop_back();
    }
    state.startFolderTaken = true;
}
