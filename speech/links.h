// Opening the word under the cursor: a web address with the configured browser, a document with
// the program configured for its extension or, when none is, with the desktop's own association.
// Nothing is started but a configured program or the desktop's opener: a program file named by
// the word (an .exe, an executable, a script) is handed to the opener like any document, and a
// word that could pass for an option of the configured program ("-e.txt", "+x", "@list") is
// given as a path in the current folder (".\-e.txt").
#pragma once
#include <string>

// What OpenLink decides to ask the desktop for.
struct LinkRequest {
    std::string program;     // empty: nothing can be opened
    std::string parameters;  // the word itself, or empty
    std::string folder;      // working folder
    bool document = false;   // program is the typed word itself, handed to the desktop's opener
};
LinkRequest DecideLink(const std::string& text, const std::string& currentFolder);

// A word that names no file, link or configured program starts nothing: it beeps, as does a
// start that fails.
void OpenLink(const std::string& text);
