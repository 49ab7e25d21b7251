/*
 * Sort orders lines with a stable, case-ignoring comparison, and Find's binary search uses that
 * same comparison, so Find is valid only after Sort and until Add or Put breaks the order.
 */
#include "tts/string_list.h"

#include <algorithm>

#include "text/ansi_text.h"

namespace tts {

void StringList::Delete(std::size_t index) {
    if (index < lines_.size()) lines_.erase(lines_.begin() + static_cast<std::ptrdiff_t>(index));
}

void StringList::Sort() {
    std::stable_sort(lines_.begin(), lines_.end(), [](const std::string& a, const std::string& b) {
        return ptbr::CompareIgnoringCase(a, b) < 0;
    });
}

bool StringList::Find(std::string_view text, std::size_t& index) const {
    std::size_t low = 0;
    std::size_t high = lines_.size();
    while (low < high) {
        std::size_t middle = low + (high - low) / 2;
        int order = ptbr::CompareIgnoringCase(lines_[middle], text);
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle;
        }
    }
    // low is the first line not less than text: for {"a","C"} and "b", index is 1 and the result
    // false.
    index = low;
    return low < lines_.size() && ptbr::CompareIgnoringCase(lines_[low], text) == 0;
}

bool StringList::LoadFromFile(const std::string& path) {
    return ptbr::ReadTextLines(path, lines_);
}

}  // namespace tts
