// Runs the real kelmar-speak program in a clean environment (headless, nothing inherited from the
// test but what the call names) and keeps its status and what it wrote.
#pragma once
#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "speech_fixture.h"

namespace speechtest {

inline std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

struct SpeakCall {
    std::string args;  // shell words, already quoted
    std::vector<std::pair<std::string, std::string>> env;
    // Empty: none asked for and no display, so the program picks as it would from a script.
    std::string backend = "headless";
};

struct SpeakResult {
    int status = -1;
    std::string output;  // standard output
    std::string errors;  // standard error
};

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// `folder` receives the program's standard output and error.
inline SpeakResult RunSpeakProgram(const fs::path& folder, const SpeakCall& call) {
    const char* bin = std::getenv("KELMAR_BIN_DIR");
    EXPECT_NE(bin, nullptr);
    // A program that hangs (a wait that never ends) fails its test instead of holding the run;
    // the sanitizer build is slow, hence the room.
    std::string command = "timeout 120 env";
    for (const char* name : {"KELMAR_REALTIME", "KELMAR_AUDIO_CAPTURE", "KELMAR_AUDIO_LOG",
                             "KELMAR_KEYS", "KELMAR_WINDIR", "KELMAR_SCREEN_DUMP",
                             "KELMAR_AUDIO_STUCK", "KELMAR_BACKEND", "DISPLAY", "WAYLAND_DISPLAY"})
        command += std::string(" -u ") + name;
    if (!call.backend.empty()) command += " KELMAR_BACKEND=" + call.backend;
    for (const auto& [name, value] : call.env) command += " " + name + "=" + Quoted(value);
    command += " " + Quoted(std::string(bin ? bin : ".") + "/kelmar-speak") + " " + call.args +
               " >" + Quoted((folder / "out.txt").string()) + " 2>" +
               Quoted((folder / "errors.txt").string());
    const int raw = std::system(command.c_str());
    SpeakResult result;
    result.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    result.output = ReadText(folder / "out.txt");
    result.errors = ReadText(folder / "errors.txt");
    return result;
}

}  // namespace speechtest
