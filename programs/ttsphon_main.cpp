// kelmar-ttsphon: shows how the Portuguese front end reads a text. Each line of standard input is
// one utterance; for each it prints the normalised text, the tokens, the pitch patterns, the
// phonemes and the MBROLA lines, each under a heading line ("== mbrola" ...).
//
//   kelmar-ttsphon [--utf8 | --cp1252] [--pho] [--natural | --plain] [--data FOLDER] [--base NAME]
//   < text
//
// --utf8, --cp1252   input and output in UTF-8 or in Windows-1252; by default as the locale's
//          character set says (UTF-8 on a UTF-8 terminal)
// --pho    only the MBROLA lines
// --natural, --plain   natural reading of money, dates, units ... on or off; by default as
//          KELMAR.INI [NOREATTS] LEITURANATURAL says
// --data, --base   where the five data files are; by default KELMAR.INI [NOREATTS] DIR and
//          BASE, else the data built next to this program.
#include <langinfo.h>

#include <clocale>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <utility>

#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "platform/os/visible_text.h"
#include "speech/config.h"
#include "text/ansi_text.h"
#include "text/natural_reading.h"
#include "tts/frontend.h"
#include "tts/natural_reading_unit.h"

namespace {

bool LocaleIsUtf8() {
    if (std::setlocale(LC_CTYPE, "") == nullptr) return false;
    const char* set = nl_langinfo(CODESET);
    return set != nullptr && std::strcmp(set, "UTF-8") == 0;
}

struct Options {
    bool utf8 = LocaleIsUtf8();
    bool phoOnly = false;
    std::string folder;
    std::string base;
};

void Usage() {
    std::fprintf(stderr,
                 "usage: kelmar-ttsphon [--utf8 | --cp1252] [--pho] [--natural | --plain] "
                 "[--data FOLDER] [--base NAME] < text\n");
}

bool ParseOptions(int argc, char** argv, Options& options) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--utf8" || arg == "--cp1252") {
            options.utf8 = arg == "--utf8";
        } else if (arg == "--pho") {
            options.phoOnly = true;
        } else if (arg == "--natural" || arg == "--plain") {
            ptbr::NaturalReadingModule().frontEnd = arg == "--natural";
        } else if ((arg == "--data" || arg == "--base") && i + 1 < argc) {
            (arg == "--data" ? options.folder : options.base) = argv[++i];
        } else {
            return false;
        }
    }
    return true;
}

// The data folder: the option, the configuration, the data built beside the program, and last
// the engine's customary folder.
std::string BaseName(const Options& options) {
    if (!options.base.empty()) return options.base;
    std::string configured = ReadConfigValue("NOREATTS", "BASE");
    return configured.empty() ? "portug" : configured;
}

// The data folder: the option, the configuration, the data built beside the program (known by
// its rule file: a folder is no file), and last the engine's customary folder.
std::string DataFolder(const Options& options) {
    if (!options.folder.empty()) return options.folder;
    std::string configured = ReadConfigValue("NOREATTS", "DIR");
    if (!configured.empty()) return configured;
    std::string program = plat::ProgramPath();
    std::string built = program.substr(0, program.find_last_of('/')) + "/../share/kelmar/tts";
    if (plat::FileExists(built + "/" + BaseName(options) + ".nrl")) return built;
    return "\\tarvel\\noreatts\\";
}

void PrintLines(const tts::TextLines& lines, bool utf8) {
    for (const std::string& line : lines)
        std::cout << (utf8 ? plat::Cp1252ToUtf8(line) : line) << '\n';
}

// Every stage streamed under its heading, the text read once per stage, so that a long line
// costs its normalised text and one batch of lines, never a whole list.
void PrintUtterance(const std::string& text, const Options& options) {
    // A full disk stops the stream: nothing more could be written.
    auto print = [&options](const tts::TextLines& batch) {
        PrintLines(batch, options.utf8);
        return static_cast<bool>(std::cout);
    };
    if (options.phoOnly) {
        tts::StreamFrontEnd(text, 1.0, 1.0, print);
        return;
    }
    std::string normalised = tts::FrontEndNormalised(text);
    std::cout << "== normalised\n";
    PrintLines({normalised}, options.utf8);
    using Stage = tts::FrontEndStage;
    const std::pair<const char*, Stage> stages[] = {{"tokens", Stage::Tokens},
                                                    {"patterns", Stage::Patterns},
                                                    {"phonemes", Stage::Phonemes},
                                                    {"mbrola", Stage::Mbrola}};
    for (const auto& [heading, stage] : stages) {
        std::cout << "== " << heading << '\n';
        tts::StreamStage(normalised, stage, 1.0, 1.0, print);
    }
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    tts::StartNaturalReadingUnit();
    if (!ParseOptions(argc, argv, options)) {
        Usage();
        return 2;
    }
    std::string folder = DataFolder(options);
    std::string error, file;
    if (!tts::LoadFrontEnd(tts::FrontEndFilesIn(folder, BaseName(options)), error, &file)) {
        std::fprintf(stderr, "kelmar-ttsphon: %s: %s\n",
                     plat::VisibleText(plat::Cp1252ToUtf8(error)).c_str(),
                     plat::VisibleText(file).c_str());
        return 1;
    }
    std::string line;
    // Stops at the first output that cannot be written (a full disk).
    while (std::cout && std::getline(std::cin, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::string text = options.utf8 ? plat::Utf8ToCp1252(line) : line;
        if (ptbr::Trim(text).empty()) continue;  // the engine says nothing for a blank text
        PrintUtterance(text, options);
    }
    // What could not be written (a full disk) must not pass for a result.
    if (!std::cout.flush()) {
        std::fprintf(stderr, "kelmar-ttsphon: the output could not be written\n");
        return 1;
    }
    return 0;
}
