// The line lists under data/voice/: one entry a line, a name, blanks, then the rest of the line;
// lines beginning with ";" and blank lines are remarks.
#pragma once
#include <string>
#include <vector>

struct ListEntry {
    int line = 0;
    std::string name;
    std::string rest;  // what follows the name and its blanks, trailing blanks removed
};

// False (with a message naming the file) when the file cannot be read.
bool ReadListFile(const std::string& path, std::vector<ListEntry>& entries, std::string& error);
// The rest of an entry cut at blanks.
std::vector<std::string> SplitWords(const std::string& text);
