// The profile writer: one value changed in place, the rest of the file kept byte for byte.
#include "platform/os/profile_write.h"

#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "platform/os/locked_save.h"
#include "platform/os/profile.h"

namespace plat {

namespace {

// One line of the text, its end (CR LF, LF or CR) left out.
struct Line {
    std::size_t from = 0, to = 0, next = 0;
};

bool NextLine(std::string_view text, std::size_t at, Line& line) {
    if (at >= text.size()) return false;
    line.from = at;
    line.to = text.find_first_of("\r\n", at);
    if (line.to == std::string_view::npos) line.to = text.size();
    line.next = line.to;
    if (line.next < text.size()) {
        const bool crlf = text.compare(line.next, 2, "\r\n") == 0;
        line.next += crlf ? 2 : 1;
    }
    return true;
}

std::string_view LineEnd(std::string_view text) {
    const std::size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) return "\n";
    return text.compare(end, 2, "\r\n") == 0 ? "\r\n" : text.substr(end, 1);
}

bool IsSectionOf(std::string_view line, std::string_view section) {
    if (line.empty() || line.front() != '[') return false;
    line.remove_prefix(1);
    const std::size_t close = line.find(']');
    return EqualIgnoringCase(TrimProfileBlanks(line.substr(0, close)), section);
}

bool IsKeyLine(std::string_view line, std::string_view key) {
    const std::size_t equals = line.find('=');
    return equals != std::string_view::npos &&
           EqualIgnoringCase(TrimProfileBlanks(line.substr(0, equals)), key);
}

// Where the section's values end (after its last line that is not blank), and where its key's
// line is; npos for what is not found.
struct Place {
    std::size_t section = std::string_view::npos;
    std::size_t keyFrom = std::string_view::npos, keyTo = 0;
    std::size_t afterLastValue = 0;
};

Place FindPlace(std::string_view text, std::string_view section, std::string_view key) {
    Place place;
    bool inSection = false;
    Line line;
    for (std::size_t at = 0; NextLine(text, at, line); at = line.next) {
        const std::string_view content =
            TrimProfileBlanks(text.substr(line.from, line.to - line.from));
        if (!content.empty() && content.front() == '[') {
            if (inSection) break;
            inSection = place.section == std::string_view::npos && IsSectionOf(content, section);
            if (inSection) place.section = place.afterLastValue = line.next;
            continue;
        }
        if (!inSection || content.empty()) continue;
        place.afterLastValue = line.next;
        if (content.front() != ';' && place.keyFrom == std::string_view::npos &&
            IsKeyLine(content, key)) {
            place.keyFrom = line.from;
            place.keyTo = line.to;
        }
    }
    return place;
}

bool IsUtf16(const std::string& bytes) {
    return bytes.size() >= 2 && ((bytes[0] == '\xFF' && bytes[1] == '\xFE') ||
                                 (bytes[0] == '\xFE' && bytes[1] == '\xFF'));
}

// The text with `key=value` set in `section`, all three in the text's own encoding.
std::string TextWithLine(std::string_view text, std::string_view section, std::string_view key,
                         std::string_view value) {
    const std::string_view end = LineEnd(text);
    const std::string keyLine = std::string(key) + "=" + std::string(value);
    const Place place = FindPlace(text, section, key);
    std::string out(text);
    if (place.keyFrom != std::string_view::npos) {
        out.replace(place.keyFrom, place.keyTo - place.keyFrom, keyLine);
    } else if (place.section != std::string_view::npos) {
        std::string added = keyLine + std::string(end);
        // A section that is the file's last line, with no line end, gets one first.
        if (place.afterLastValue == text.size() && !text.empty() && text.back() != '\n' &&
            text.back() != '\r')
            added = std::string(end) + added;
        out.insert(place.afterLastValue, added);
    } else {
        if (!out.empty() && out.back() != '\n' && out.back() != '\r') out += end;
        if (!out.empty()) out += end;
        out += "[" + std::string(section) + "]" + std::string(end) + keyLine + std::string(end);
    }
    return out;
}

}  // namespace

std::string ProfileTextWithValue(std::string_view text, std::string_view section,
                                 std::string_view key, std::string_view value) {
    // The reader takes one UTF-8 byte-order mark for what it is, not as part of the first line,
    // and reads the rest as UTF-8: the line written must be UTF-8 too. A second mark is text.
    constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";
    if (text.substr(0, 3) == kUtf8Mark)
        return std::string(kUtf8Mark) + TextWithLine(text.substr(3), Cp1252ToUtf8(section),
                                                     Cp1252ToUtf8(key), Cp1252ToUtf8(value));
    return TextWithLine(text, section, key, value);
}

bool WriteProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& fileName, std::string& error) {
    const bool bare = fileName.find_first_of("/\\") == std::string::npos &&
                      !(fileName.size() > 1 && fileName[1] == ':');
    const std::string path = ResolvePath(bare ? WindowsFolder() + "/" + fileName : fileName);
    const FileChange setValue = [&](std::string& bytes, std::string& why) {
        if (IsUtf16(bytes)) {
            why = path + ": saved as UTF-16, which is not rewritten; save it as plain text";
            return false;
        }
        bytes = ProfileTextWithValue(bytes, section, key, value);
        return true;
    };
    return RewriteSmallFile(path, kLargestProfile, setValue, error);
}

}  // namespace plat
