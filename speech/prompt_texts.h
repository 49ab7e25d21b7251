// What each recorded prompt says, so that the speech history can show and copy it as text. The
// build puts the list the prompts were recorded from ("falas.txt", one prompt a line: its name,
// blanks, its text, in UTF-8; ";" begins a remark) beside the recordings.
#pragma once
#include <string>
#include <string_view>
#include <utility>
#include <vector>

constexpr std::size_t kMostPromptTexts = 2000;  // more lines than that are not read

// The names and texts of a list (texts in Windows-1252), in the order of the file.
std::vector<std::pair<std::string, std::string>> ParsePromptTexts(std::string_view utf8);
// The prompt's text from the list in its folder; the name itself when there is none.
std::string PromptText(const std::string& name);
