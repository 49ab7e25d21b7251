/*
 * Reads a list file line by line into entries, each with its line number, its first blank-free
 * word as the name and the rest of the line after the blanks that follow it. Lines that are empty,
 * blank or start with ";" after leading blanks are skipped.
 */
#include "list_file.h"

#include <fstream>
#include <sstream>

namespace {

// A carriage return counts as a blank, so the one that getline leaves on lines with CRLF endings
// is trimmed away.
bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r';
}

std::string TrimEnd(const std::string& s) {
    size_t end = s.size();
    while (end > 0 && IsBlank(s[end - 1])) --end;
    return s.substr(0, end);
}

}  // namespace

// Entries are appended, so any already in the vector stay.
bool ReadListFile(const std::string& path, std::vector<ListEntry>& entries, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::string text;
    // Counts every line, remarks included, so each entry keeps its real line number in the file.
    int number = 0;
    while (std::getline(in, text)) {
        ++number;
        text = TrimEnd(text);
        size_t start = 0;
        while (start < text.size() && IsBlank(text[start])) ++start;
        if (start == text.size() || text[start] == ';') continue;
        size_t nameEnd = start;
        while (nameEnd < text.size() && !IsBlank(text[nameEnd])) ++nameEnd;
        size_t restStart = nameEnd;
        while (restStart < text.size() && IsBlank(text[restStart])) ++restStart;
        // For "  ka  k a " the name is "ka" and the rest is "k a".
        entries.push_back({number, text.substr(start, nameEnd - start), text.substr(restStart)});
    }
    return true;
}

std::vector<std::string> SplitWords(const std::string& text) {
    std::vector<std::string> words;
    std::istringstream in(text);
    std::string word;
    while (in >> word) words.push_back(word);
    return words;
}
