// A list of text lines with the operations the TTS front end needs of it: add, get, put,
// delete, count, sort and a binary search that ignores letter case (ANSI), over a list kept in
// that same order. Indices are 0-based.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace tts {

class StringList {
public:
    void Add(std::string line) { lines_.push_back(std::move(line)); }
    const std::string& Get(std::size_t index) const { return lines_.at(index); }
    void Put(std::size_t index, std::string line) { lines_.at(index) = std::move(line); }
    void Delete(std::size_t index);
    std::size_t Count() const { return lines_.size(); }
    void Clear() { lines_.clear(); }
    // Orders the lines ignoring letter case; lines equal but for case keep their order.
    void Sort();
    // On a sorted list: true when a line equal to text (ignoring case) is held; index receives
    // its position, or the position where it would be inserted.
    bool Find(std::string_view text, std::size_t& index) const;
    bool Contains(std::string_view text) const {
        std::size_t index = 0;
        return Find(text, index);
    }
    // Replaces the contents with the lines of a file; false when it cannot be read.
    bool LoadFromFile(const std::string& path);
    const std::vector<std::string>& Lines() const { return lines_; }

private:
    std::vector<std::string> lines_;
};

}  // namespace tts
