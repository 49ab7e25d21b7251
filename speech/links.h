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
    bool document = false;   // program is the typed word itself, opened by the desktop
};
LinkRequest DecideLink(const std::string& text, const std::string& currentFolder);

// A word that names no file, link or configured program starts nothing: it beeps, as does a
// start that fails.
void OpenLink(const std::string& text);
