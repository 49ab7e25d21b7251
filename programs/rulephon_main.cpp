// kelmar-rulephon: shows how the diphone voice's letter-to-sound rules read a text. Each line of
// standard input is read with TextToPhonemes and its phoneme string printed on one line.
//
//   kelmar-rulephon [--utf8] [--data FOLDER] < text
//
// --utf8   input and output in UTF-8 instead of Windows-1252
// --data   the folder of regras.rgr and portug.exc; by default the data built next to this
//          program, else KELMAR.INI [TRADUTOR] DIRDIFONES.
#include <cstdio>
#include <iostream>
#include <string>

#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "speech/config.h"
#include "tradutor/rules.h"

namespace {

struct Options {
    bool utf8 = false;
    std::string folder;
};

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--utf8") {
            options.utf8 = true;
        } else if (arg == "--data" && i + 1 < argc) {
            options.folder = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

std::string DataFolder(const Options& options) {
    if (!options.folder.empty()) return options.folder;
    std::string program = plat::ProgramPath();
    std::string built = program.substr(0, program.find_last_of('/')) + "/../share/kelmar/difones";
    if (plat::FileExists(built + "/regras.rgr")) return built;
    return ReadConfigValue("TRADUTOR", "DIRDIFONES");
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: kelmar-rulephon [--utf8] [--data FOLDER] < text\n");
        return 2;
    }
    std::string folder = DataFolder(options);
    if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
    if (!LoadSoundRules(folder + "regras.rgr") || !LoadWordExceptions(folder + "portug.exc")) {
        std::fprintf(stderr, "kelmar-rulephon: no regras.rgr and portug.exc in %s\n",
                     folder.c_str());
        return 1;
    }
    std::string line;
    while (std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string text = options.utf8 ? plat::Utf8ToCp1252(line) : line;
        std::string phonemes = TextToPhonemes(text);
        std::cout << (options.utf8 ? plat::Cp1252ToUtf8(phonemes) : phonemes) << '\n';
    }
    FreeSoundRules();
    return 0;
}
