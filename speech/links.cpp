#include "speech/links.h"

#include "crt/crt.h"
#include "platform/os/files.h"
#include "platform/os/messages.h"
#include "platform/os/shell.h"
#include "speech/config.h"
#include "speech/speech.h"

namespace {

constexpr std::size_t kLongestText = 255;  // longer words are cut

bool StartsWith(const std::string& text, const char* prefix) {
    return text.rfind(prefix, 0) == 0;
}

bool IsWebAddress(const std::string& text) {
    return StartsWith(text, "http://") || StartsWith(text, "https://") || StartsWith(text, "www.");
}

// The three characters after the first full stop (the first three of the text when it has
// none), in upper case.
std::string ExtensionOf(const std::string& text) {
    std::size_t stop = text.find('.');
    std::size_t from = stop == std::string::npos ? 0 : stop + 1;
    return UpperCaseLatin1(text.substr(from, 3));
}

bool HasDriveOrRoot(const std::string& text) {
    if (!text.empty() && text[0] == '\\') return true;
    if (text.size() < 2 || text[1] != ':') return false;
    char c = text[0];
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

std::string JoinFolder(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '\\') return folder + name;
    return folder + "\\" + name;
}

// A word handed to a configured program is a file name, never one of its options: "-e.txt",
// "+x.txt" or "@args.txt" would be read as a switch, a command or a list of arguments. The
// program gets its argument as it is, so the folder is written the way this machine writes it.
std::string AsPathArgument(const std::string& word) {
    if (word.empty() || (word[0] != '-' && word[0] != '+' && word[0] != '@')) return word;
    return "./" + word;
}

void WaitWhileBusy() {
    while (SpeechBusy()) plat::WaitMessage();
}

}  // namespace

LinkRequest DecideLink(const std::string& word, const std::string& currentFolder) {
    const std::string text = word.substr(0, kLongestText);
    LinkRequest request;
    request.folder = currentFolder;
    if (IsWebAddress(text)) {
        request.program = ReadConfigValue("KELMAR", "PROG.HTM");
        request.parameters = text;
        return request;
    }
    std::string extension = ExtensionOf(text);
    if (extension == "EXE" || extension == "COM") {
        // A word on the screen is never run as a program of its own: the desktop's opener
        // decides what a program file opens with, as it does for any document.
        request.program = HasDriveOrRoot(text) ? text : JoinFolder(currentFolder, text);
        request.document = true;
        return request;
    }
    request.program = ReadConfigValue("KELMAR", "PROG." + extension);
    if (request.program.empty()) {
        request.program = text;  // the desktop opens the document by its own association
        request.document = true;
    } else {
        request.parameters = AsPathArgument(text);
    }
    return request;
}

void OpenLink(const std::string& text) {
    LinkRequest request = DecideLink(text, plat::CurrentFolder());
    WaitWhileBusy();
    plat::WindowHandle owner = ConsoleWindowHandle();
    bool started =
        request.document
            ? plat::ShellOpenDocument(owner, request.program, request.folder)
            : plat::ShellOpen(owner, request.program, request.parameters, request.folder);
    // Nothing else would tell a user who cannot see the screen that nothing opened.
    if (!started) PlayBeep();
    WaitWhileBusy();
}
