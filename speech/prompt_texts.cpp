// The texts of the recorded prompts, read once per folder from the list beside the recordings.
#include "speech/prompt_texts.h"

#include <cstdio>

#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "speech/startup.h"

namespace {

// The folder is joined to this name with no separator added, as SpeakPrompt joins it to recording
// names.
constexpr char kListName[] = "falas.txt";
constexpr std::size_t kMostFolders =
    8;  // prompt folders remembered (one a speed, and the program's)
// A list larger than 1 MiB is read as empty, and its prompts then show their names.
constexpr long long kLargestList = 1 << 20;

struct PromptFolderTexts {
    std::string folder;
    std::vector<std::pair<std::string, std::string>> texts;
};

struct PromptTextsState {
    std::vector<PromptFolderTexts> folders;
};

PromptTextsState& State() {
    static PromptTextsState state;
    return state;
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

// A line "NAME  text"; false for a remark or a blank line.
bool ParseLine(std::string_view line, std::string& name, std::string& text) {
    std::size_t from = 0;
    while (from < line.size() && IsBlank(line[from])) ++from;
    if (from == line.size() || line[from] == ';') return false;
    std::size_t blank = from;
    while (blank < line.size() && !IsBlank(line[blank])) ++blank;
    name = std::string(line.substr(from, blank - from));
    std::size_t last = line.size();
    while (last > blank && IsBlank(line[last - 1])) --last;
    while (blank < last && IsBlank(line[blank])) ++blank;
    text = plat::Utf8ToCp1252(line.substr(blank, last - blank));
    return true;
}

std::string ReadList(const std::string& path) {
    std::string bytes;
    if (plat::FileSize(path) > kLargestList) return bytes;
    std::FILE* file = plat::OpenFile(path, "rb");
    if (!file) return bytes;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
        bytes.append(buffer, n);
    std::fclose(file);
    return bytes;
}

const PromptFolderTexts& TextsOf(const std::string& folder) {
    PromptTextsState& s = State();
    for (const PromptFolderTexts& f : s.folders)
        if (f.folder == folder) return f;
    // When the cache is full it is emptied whole. The returned reference lasts only until the next
    // call, since clear and push_back can move entries.
    if (s.folders.size() >= kMostFolders) s.folders.clear();
    s.folders.push_back({folder, ParsePromptTexts(ReadList(folder + kListName))});
    return s.folders.back();
}

}  // namespace

std::vector<std::pair<std::string, std::string>> ParsePromptTexts(std::string_view utf8) {
    std::vector<std::pair<std::string, std::string>> texts;
    std::size_t at = 0;
    // Lines are split at '\n'; a trailing '\r' is trimmed as a blank. Reading stops once
    // kMostPromptTexts entries were kept.
    while (at < utf8.size() && texts.size() < kMostPromptTexts) {
        std::size_t end = utf8.find('\n', at);
        if (end == std::string_view::npos) end = utf8.size();
        std::string name, text;
        if (ParseLine(utf8.substr(at, end - at), name, text)) texts.emplace_back(name, text);
        at = end + 1;
    }
    return texts;
}

std::string PromptText(const std::string& name) {
    const SpeechState& s = SpeechSettings();
    // Names beginning with '_' are looked up in the letter prompt folder, the same choice
    // SpeakPrompt makes.
    const bool letterPrompt = !name.empty() && name[0] == '_';
    // The first entry with that name and non-empty text wins; later duplicates are never reached.
    for (const auto& [prompt, text] :
         TextsOf(letterPrompt ? s.LetterPromptFolder : s.PromptFolder).texts)
        if (prompt == name && !text.empty()) return text;
    return name;
}
