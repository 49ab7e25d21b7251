// kelmar-readline: asks one line with the spoken line editor and writes what was typed.
//   kelmar-readline [--prompt TEXT] [--text TEXT --column C --row R --length L]
// Without --text the line is asked at the cursor (after the prompt) as programs ask it. With
// --text the editor starts from that text at column C, row R, with room for L characters. The
// answer goes to the console and, in UTF-8, to standard output: the text alone, or with --text
// the code of the key that ended editing, a blank and the text.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <optional>
#include <string>

#include "crt/crt.h"
#include "platform/os/cp1252.h"
#include "platform/os/visible_text.h"
#include "programs/units.h"
#include "speech/line_editor.h"
#include "speech/startup.h"

namespace {

struct ReadlineOptions {
    std::string prompt;
    std::optional<std::string> text;  // given: edit this text at the place below
    int column = 1, row = 1, length = 255;
};

bool ParseNumber(const char* text, int& number) {
    char* end = nullptr;
    const long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < -100000 || value > 100000) return false;
    number = static_cast<int>(value);
    return true;
}

bool ParseArguments(int argc, char** argv, ReadlineOptions& options) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string flag = argv[i];
        const char* value = argv[i + 1];
        if (flag == "--prompt") {
            options.prompt = plat::Utf8ToCp1252(value);
        } else if (flag == "--text") {
            options.text = plat::Utf8ToCp1252(value);
        } else if (!(flag == "--column" && ParseNumber(value, options.column)) &&
                   !(flag == "--row" && ParseNumber(value, options.row)) &&
                   !(flag == "--length" && ParseNumber(value, options.length))) {
            std::cerr << "kelmar-readline: bad option " << plat::VisibleText(flag) << " "
                      << plat::VisibleText(value) << "\n";
            return false;
        }
    }
    if (argc % 2 == 0) {
        std::cerr << "kelmar-readline: " << plat::VisibleText(argv[argc - 1]) << " needs a value\n";
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    ReadlineOptions options;
    if (!ParseArguments(argc, argv, options)) {
        std::cerr << "usage: kelmar-readline [--prompt TEXT] [--text TEXT --column C --row R "
                     "--length L]\n";
        return 2;
    }
    StartUnits();
    ClearScreen();
    StartSpeech(0, "");
    ConsoleOutput() << options.prompt;
    std::string text;
    std::string key;
    if (options.text) {
        text = *options.text;
        key = std::to_string(EditSpokenLine(text, options.column, options.row, options.length));
        key += ' ';
        ConsoleOutput() << '\n';  // the editor leaves the cursor at the field's start
    } else {
        ReadSpokenLine(text);
    }
    ConsoleOutput() << text << '\n';
    ConsoleOutput().flush();
    std::printf("%s%s\n", key.c_str(), plat::Cp1252ToUtf8(text).c_str());
    std::fflush(stdout);
    FinishSpeech();
    CloseConsole();
}
