// Module uttsExcessoes.
#include "tts/exceptions.h"

#include <string_view>
#include <utility>

#include "text/ansi_text.h"
#include "tts/letter_rules.h"

namespace tts {
namespace {

ExceptionTable& State() {
    static ExceptionTable table;
    return table;
}

palavra_alias ParseExceptionLine(const std::string& upper) {
    palavra_alias entry;
    std::size_t equals = upper.find('=');
    if (equals == std::string::npos) {
        entry.Word = upper + "|";
        return entry;
    }
    entry.Word = upper.substr(0, equals);
    std::size_t bar = upper.find('|', equals + 1);
    entry.Alias =
        upper.substr(equals + 1, bar == std::string::npos ? std::string::npos : bar - equals - 1);
    return entry;
}

// Hoare partition around the middle element; the smaller side is sorted by recursion and the
// larger by the loop, so the depth stays logarithmic on any input.
void QuickSort(std::vector<palavra_alias>& a, std::ptrdiff_t low, std::ptrdiff_t high) {
    while (low < high) {
        std::ptrdiff_t i = low;
        std::ptrdiff_t j = high;
        const std::string pivot = a[static_cast<std::size_t>(low + (high - low) / 2)].Word;
        do {
            while (a[static_cast<std::size_t>(i)].Word < pivot) ++i;
            while (pivot < a[static_cast<std::size_t>(j)].Word) --j;
            if (i <= j) {
                std::swap(a[static_cast<std::size_t>(i)], a[static_cast<std::size_t>(j)]);
                ++i;
                --j;
            }
        } while (i <= j);
        if (j - low < high - i) {
            QuickSort(a, low, j);
            low = i;
        } else {
            QuickSort(a, i, high);
            high = j;
        }
    }
}

const palavra_alias* FindException(std::string_view word) {
    const std::vector<palavra_alias>& entries = State().entries;
    // Closed bounds, middle rounded down: of a word written twice in the file, the entry found
    // depends only on the file, never on the word looked up before.
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(entries.size()) - 1;
    while (low <= high) {
        std::ptrdiff_t middle = (low + high) / 2;
        int order = entries[static_cast<std::size_t>(middle)].Word.compare(word);
        if (order == 0) return &entries[static_cast<std::size_t>(middle)];
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return nullptr;
}

}  // namespace

const ExceptionTable& Exceptions() {
    return State();
}

void ClearExceptions() {
    State().entries.clear();
}

void SortExceptions(std::vector<palavra_alias>& entries) {
    if (entries.size() > 1) QuickSort(entries, 0, static_cast<std::ptrdiff_t>(entries.size()) - 1);
}

bool LoadExceptions(const std::string& path) {
    std::vector<palavra_alias>& entries = State().entries;
    entries.clear();
    std::vector<std::string> lines;
    if (!ptbr::ReadTextLines(path, lines)) return false;
    for (const std::string& line : lines) {
        if (entries.size() >= kExceptionCapacity) break;
        std::string upper =
            ptbr::AnsiUpperCase(std::string_view(line).substr(0, kExceptionLineLength));
        if (upper.empty()) continue;
        entries.push_back(ParseExceptionLine(upper));
    }
    SortExceptions(entries);
    return true;
}

void ApplyExceptions(std::string& word) {
    // The stem is the word's first `stem` letters; the letters after it are the suffix.
    for (std::size_t stem = word.size(); stem > 0; --stem) {
        if (const palavra_alias* entry = FindException(std::string_view(word).substr(0, stem))) {
            word = entry->Alias + word.substr(stem);
            return;
        }
        char last = word[stem - 1];
        if (last != 'S' && last != 'M') return;
    }
}

bool LoadLexicon(const std::string& rulesPath, const std::string& exceptionsPath) {
    ClearExceptions();
    return LoadRules(rulesPath) && LoadExceptions(exceptionsPath);
}

}  // namespace tts
