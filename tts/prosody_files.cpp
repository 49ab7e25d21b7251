// Module uttsProsodia: the prosody file and the diphone inventory.
//
// The prosody file has three sections in any order:
//   [DURAÇÃO]   phoneme = milliseconds
//   [CHAVES]    word = two-letter key code
//   [PROSÓDIA]  HERTZ=base, TABHERTZ=ten levels in percent of the base for the digits 0 to 9,
//               and rules  previous|current|next = pattern  (empty keys match any code)
// Lines starting with ";" or "*" are comments. Its errors are shown to the user in a message
// box, in the words the users of the engine know.
#include <utility>

#include "platform/window/window.h"
#include "text/ansi_text.h"
#include "tts/prosody.h"

namespace tts {
namespace {

// The three prefixes below are shown with the offending raw line appended; the other messages are
// shown alone.
const char* const kBadPhoneme =
    "Configura\xE7\xE3o da pros\xF3"
    "dia: fonema errado: ";
const char* const kBadKey =
    "Configura\xE7\xE3o da pros\xF3"
    "dia: chave errada: ";
const char* const kBadValue =
    "Configura\xE7\xE3o da pros\xF3"
    "dia: valor errado: ";
const char* const kNotFound =
    "Configura\xE7\xE3o da pros\xF3"
    "dia n\xE3o foi achada";
const char* const kNoDurations = "Dura\xE7\xE3o dos difones errada ou ausente";
const char* const kNoKeys =
    "Pros\xF3"
    "dia: palavras chaves ausentes";
const char* const kNoPatterns =
    "Pros\xF3"
    "dia: especifica\xE7\xF5"
    "es ausentes";

void ShowProsodyMessage(const std::string& text) {
    // Messages are dropped unless showMessages is set, as SetProsodyMessagesShown does; loading
    // returns the same result either way.
    if (ProsodyModule().showMessages) plat::ShowMessage(text);
}

// A heading is found only when a trimmed line equals one of these byte for byte, including the
// encoded letters.
const char* const kDurationSection = "[DURA\xC7\xC3O]";
const char* const kKeySection = "[CHAVES]";
const char* const kPatternSection =
    "[PROS\xD3"
    "DIA]";

// Phoneme names and rule keys longer than these are cut; a key code and a pattern must have
// exactly their length.
constexpr std::size_t kPhonemeNameLength = 2;
constexpr std::size_t kKeyLength = 3;
constexpr std::size_t kCodeLength = 2;
constexpr std::size_t kPatternLength = 3;

using Lines = std::vector<std::string>;

// The lines of one section: after its heading, up to the next heading.
// False when the heading is missing.
bool SectionLines(const Lines& file, std::string_view heading, Lines& section) {
    // The same vector is reused for each section. The heading is searched from the top each time,
    // so sections may come in any order and only the first copy of a heading counts.
    section.clear();
    std::size_t i = 0;
    while (i < file.size() && ptbr::Trim(file[i]) != heading) ++i;
    if (i == file.size()) return false;
    // A heading is recognised with blanks around it, so the end of a section is too.
    for (++i; i < file.size() && ptbr::Trim(file[i]).rfind('[', 0) != 0; ++i) {
        const std::string& line = file[i];
        // Only an empty line or one with ';' or '*' in its first column is skipped; a line of
        // blanks or an indented comment reaches the readers as data.
        if (line.empty() || line[0] == ';' || line[0] == '*') continue;
        section.push_back(line);
    }
    return true;
}

// equals must index the '=': "a = 80" gives "a" here and "80" from After, which skips the '='
// itself.
std::string Before(const std::string& line, std::size_t equals) {
    return ptbr::Trim(std::string_view(line).substr(0, equals));
}
std::string After(const std::string& line, std::size_t equals) {
    return ptbr::Trim(std::string_view(line).substr(equals + 1));
}

// A line without '=' aborts the whole load, while a bad number only warns and stores
// kUnknownDuration.
bool ReadDurations(const Lines& lines, ProsodyState& state) {
    for (const std::string& line : lines) {
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            ShowProsodyMessage(kBadPhoneme + line);
            return false;
        }
        // Lines past the capacity are still checked for '=' but are not stored.
        if (state.durations.size() >= kDurationCapacity) continue;
        // A name is cut to two bytes, so "abc=5" is stored as "ab".
        PhonemeDuration entry{Before(line, equals).substr(0, kPhonemeNameLength), 0};
        if (!ptbr::ParseInteger(After(line, equals), entry.milliseconds)) {
            ShowProsodyMessage(kBadPhoneme + line);
            entry.milliseconds = kUnknownDuration;
        }
        state.durations.push_back(std::move(entry));
        // emplace keeps an existing entry, so for a duplicate name the index holds the first
        // duration while the vector holds both.
        state.durationIndex.emplace(DurationKey(state.durations.back().name),
                                    state.durations.back().milliseconds);
    }
    return true;
}

bool ReadKeys(const Lines& lines, ProsodyState& state) {
    for (const std::string& line : lines) {
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            ShowProsodyMessage(kBadKey + line);
            return false;
        }
        // Both keyword and code are upper-cased; the code is cut to two bytes.
        TChave entry{ptbr::AnsiUpperCase(Before(line, equals)),
                     ptbr::AnsiUpperCase(After(line, equals)).substr(0, kCodeLength)};
        // Token lines hold the code in two fixed places: a shorter one would shift them.
        if (entry.Code.size() != kCodeLength) {
            ShowProsodyMessage(kBadKey + line);
            continue;
        }
        if (state.keys.size() < kKeyCapacity) state.keys.push_back(std::move(entry));
    }
    std::vector<TChave>& keys = state.keys;
    // Exchange sort into ascending byte order of the keyword.
    for (std::size_t i = 0; i < keys.size(); ++i)
        for (std::size_t j = i + 1; j < keys.size(); ++j)
            if (keys[j].Keyword < keys[i].Keyword) std::swap(keys[i], keys[j]);
    return true;
}

// All ten values are parsed into a local array first, so hertzLevels changes only when every value
// parses. Values past the tenth are ignored.
bool ReadLevels(const std::string& values, ProsodyState& state) {
    std::array<int, 10> levels{};
    std::size_t start = 0;
    for (std::size_t digit = 0; digit < levels.size(); ++digit) {
        // After the last comma start is set past the end: for "100,90" digits 0 and 1 parse, then
        // digit 2 returns false here.
        if (start > values.size()) return false;  // fewer than ten values
        std::size_t comma = values.find(',', start);
        std::string_view piece = std::string_view(values).substr(
            start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!ptbr::ParseInteger(ptbr::Trim(piece), levels[digit])) return false;
        start = comma == std::string::npos ? values.size() + 1 : comma + 1;
    }
    state.hertzLevels = levels;
    return true;
}

// The part before '=' is split at '|' into up to three keys, each trimmed and cut to three bytes;
// fields not reached stay empty. "A|B" gives "A", "B", ""; "|X|" gives "", "X", "".
TProsodia ParsePatternRule(const std::string& line, std::size_t equals) {
    TProsodia rule;
    rule.Pattern = After(line, equals);
    std::string keys = Before(line, equals);
    std::string* fields[] = {&rule.PrevKey, &rule.CurKey, &rule.NextKey};
    std::size_t start = 0;
    for (std::string* field : fields) {
        if (start > keys.size()) break;
        std::size_t bar = keys.find('|', start);
        std::size_t end = bar == std::string::npos ? keys.size() : bar;
        *field =
            ptbr::Trim(std::string_view(keys).substr(start, end - start)).substr(0, kKeyLength);
        start = end + 1;
    }
    return rule;
}

// Lines are upper-cased before matching, but messages show the raw line.
bool ReadPatterns(const Lines& lines, ProsodyState& state) {
    for (const std::string& raw : lines) {
        std::string line = ptbr::AnsiUpperCase(raw);
        // The prefixes must start the line with no blank before '='; otherwise the line is read as
        // a rule, and 6 and 9 below are the prefix lengths.
        if (line.rfind("HERTZ=", 0) == 0) {
            if (!ptbr::ParseInteger(ptbr::Trim(std::string_view(line).substr(6)),
                                    state.baseHertz)) {
                ShowProsodyMessage(kBadValue + raw);
                return false;
            }
            continue;
        }
        if (line.rfind("TABHERTZ=", 0) == 0) {
            if (!ReadLevels(line.substr(9), state)) {
                ShowProsodyMessage(kBadValue + raw);
                return false;
            }
            continue;
        }
        std::size_t equals = line.find('=');
        if (equals == std::string::npos) {
            ShowProsodyMessage(kBadKey + raw);
            return false;
        }
        TProsodia rule = ParsePatternRule(line, equals);
        // Pattern and header lines hold the three pattern characters in fixed places.
        if (rule.Pattern.size() != kPatternLength) {
            ShowProsodyMessage(kBadValue + raw);
            continue;
        }
        if (state.patterns.size() < kPatternCapacity) state.patterns.push_back(std::move(rule));
    }
    return true;
}

// Letters, '@', '2' and '_' make up a diphone symbol; any other byte separates two symbols.
bool IsSymbolCharacter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '@' || c == '2' || c == '_';
}

// "a-e", "a e" or "a	e" all give "a-e".
std::string DiphoneName(std::string_view line) {
    std::size_t i = 0;
    while (i < line.size() && IsSymbolCharacter(static_cast<unsigned char>(line[i]))) ++i;
    std::string name(line.substr(0, i));
    // One separator byte is skipped whatever it is, then any further non-symbol bytes. A line with
    // no second symbol, such as "ab", gives "ab-".
    if (i < line.size()) ++i;
    while (i < line.size() && !IsSymbolCharacter(static_cast<unsigned char>(line[i]))) ++i;
    std::size_t second = i;
    while (i < line.size() && IsSymbolCharacter(static_cast<unsigned char>(line[i]))) ++i;
    return name + "-" + std::string(line.substr(second, i - second));
}

}  // namespace

ProsodyState& MutableProsodyModule() {
    // Function-local static: created on first use and shared by ProsodyModule and every setter.
    static ProsodyState state;
    return state;
}

// The length sits above bit 16 and the bytes below it: "a" gives 0x10061, "ab" gives 0x26261.
// Stored names are cut to two bytes, so each of them gets a packed key rather than kNoDurationKey.
std::uint32_t DurationKey(std::string_view name) {
    if (name.size() > kPhonemeNameLength) return kNoDurationKey;
    std::uint32_t key = static_cast<std::uint32_t>(name.size()) << 16;
    for (std::size_t i = 0; i < name.size(); ++i)
        key |= static_cast<std::uint32_t>(static_cast<unsigned char>(name[i])) << (8 * i);
    return key;
}

const ProsodyState& ProsodyModule() {
    return MutableProsodyModule();
}

void SetProsodyMessagesShown(bool shown) {
    MutableProsodyModule().showMessages = shown;
}

// Durations, keys, patterns and baseHertz are reset first, hertzLevels and the diphones are not;
// the sections are then read in a fixed order and the first failure stops the load, leaving the
// state partly filled.
bool LoadProsody(const std::string& path) {
    ProsodyState& state = MutableProsodyModule();
    state.durations.clear();
    state.durationIndex.clear();
    state.keys.clear();
    state.patterns.clear();
    state.baseHertz = kDefaultBaseHertz;
    Lines file;
    if (!ptbr::ReadTextLines(path, file)) {
        ShowProsodyMessage(kNotFound);
        return false;
    }
    Lines section;
    if (!SectionLines(file, kDurationSection, section)) {
        ShowProsodyMessage(kNoDurations);
        return false;
    }
    if (!ReadDurations(section, state)) return false;
    if (!SectionLines(file, kKeySection, section)) {
        ShowProsodyMessage(kNoKeys);
        return false;
    }
    if (!ReadKeys(section, state)) return false;
    if (!SectionLines(file, kPatternSection, section)) {
        ShowProsodyMessage(kNoPatterns);
        return false;
    }
    return ReadPatterns(section, state);
}

// The list and its index are cleared together so they stay in step.
void ReleaseDiphoneList() {
    MutableProsodyModule().diphones.Clear();
    MutableProsodyModule().diphoneIndex.clear();
}

// A file that cannot be read returns false without a message, leaving both cleared.
bool LoadDiphoneList(const std::string& path) {
    ReleaseDiphoneList();
    StringList& list = MutableProsodyModule().diphones;
    std::vector<std::string> lines;
    if (!ptbr::ReadTextLines(path, lines)) return false;
    for (const std::string& raw : lines) {
        std::string line = ptbr::Trim(raw);
        if (line.empty() || line[0] == '!' || line[0] == '*' || line[0] == ';') continue;
        list.Add(DiphoneName(line));
        // back() is the name just added, so the index entry is taken before Sort reorders the
        // list; the set collapses duplicates that the list keeps.
        MutableProsodyModule().diphoneIndex.insert(ptbr::AnsiUpperCase(list.Lines().back()));
    }
    list.Sort();
    return true;
}

}  // namespace tts
