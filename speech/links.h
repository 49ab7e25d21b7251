// Opening the word under the cursor: a web address with the configured browser, a program file
// by starting it, any other document with the program configured for its extension or, when
// none is, with the desktop's own association.
#pragma once
#include <string>

// What OpenLink decides to ask the desktop for.
struct LinkRequest {
    std::string program;     // empty: nothing can be opened
    std::string parameters;  // the word itself, or empty
    std::string folder;      // working folder
};
LinkRequest DecideLink(const std::string& text, const std::string& currentFolder);

void OpenLink(const std::string& text);
