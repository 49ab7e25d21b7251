// kelmar-speak: says texts, spells, plays wave files and dials tones with the configured voice,
// without a window.
//   kelmar-speak [--level N] [--file F.wav]... [--text TEXT]... [--spell TEXT] [--dtmf DIGITS]
// The actions run in the order given. Texts on the command line are UTF-8; characters that
// Windows-1252 lacks are left out. A file that cannot be played is said on standard error, the
// other actions still run, and the program ends with status 1.
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "crt/crt.h"
#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "platform/os/messages.h"
#include "platform/os/process.h"
#include "platform/os/visible_text.h"
#include "platform/sound/sound_missing.h"
#include "programs/units.h"
#include "speech/speech.h"
#include "speech/startup.h"
#include "speech/wave.h"

namespace {

enum class ActionKind { File, Text, Spell, Dtmf };

struct Action {
    ActionKind kind;
    std::string argument;
};

struct SpeakOptions {
    int level = 0;  // 0: the configured level
    std::vector<Action> actions;
};

constexpr int kActionFailedStatus = 1;

void Usage(std::ostream& out) {
    out << "usage: kelmar-speak [--level N] [--file F.wav]... [--text TEXT]... [--spell TEXT] "
           "[--dtmf DIGITS]\n"
           "  --level N     speed level 1 (slowest) to 5; default: [TRADUTOR] VELOCIDADE\n"
           "  --file F.wav  play a wave file\n"
           "  --text TEXT   say a text (UTF-8)\n"
           "  --spell TEXT  spell a text, character by character\n"
           "  --dtmf DIGITS dial the telephone tones of the digits\n"
           "The configuration is KELMAR.INI in $KELMAR_WINDIR, else in the user's\n"
           "~/.config/kelmar, else in /etc/kelmar, else in the program's ../share/kelmar.\n";
}

bool WantsHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") return true;
    }
    return false;
}

bool ParseLevel(const char* text, int& level) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (end == text || *end != '\0' || value < 1 || value > 5) return false;
    level = static_cast<int>(value);
    return true;
}

bool ParseArguments(int argc, char** argv, SpeakOptions& options) {
    for (int i = 1; i < argc; ++i) {
        std::string flag = argv[i];
        if (i + 1 >= argc) {
            std::cerr << "kelmar-speak: " << flag << " needs a value\n";
            return false;
        }
        const char* value = argv[++i];
        if (flag == "--level") {
            if (!ParseLevel(value, options.level)) {
                std::cerr << "kelmar-speak: the level is a number from 1 to 5\n";
                return false;
            }
        } else if (flag == "--file") {
            options.actions.push_back({ActionKind::File, value});
        } else if (flag == "--text") {
            options.actions.push_back({ActionKind::Text, plat::Utf8ToCp1252(value)});
        } else if (flag == "--spell") {
            options.actions.push_back({ActionKind::Spell, plat::Utf8ToCp1252(value)});
        } else if (flag == "--dtmf") {
            options.actions.push_back({ActionKind::Dtmf, value});
        } else {
            std::cerr << "kelmar-speak: unknown option " << flag << "\n";
            return false;
        }
    }
    return true;
}

// Inside the system a missing sound is silent; asked for by name on the command line, it is an
// error the caller must hear of.
bool PlayFileSaid(const std::string& path) {
    int result = PlayWaveFile(path);
    if (result == 0) return true;
    std::cerr << "kelmar-speak: " << plat::VisibleText(path) << ": ";
    if (!plat::FileExists(path)) {
        std::cerr << "no such file\n";
    } else if (result == -1) {
        std::cerr << "not a playable wave file\n";
    } else {
        std::cerr << "the sound device refused it (error " << result << ")\n";
    }
    return false;
}

// This program's only job is to be heard: with no sound device it does not go on silently.
void SayNoSound(const std::string& why) {
    std::cerr << "kelmar-speak: no sound device (" << plat::VisibleText(why)
              << "); nothing could be heard\n";
}

bool Perform(const Action& action) {
    switch (action.kind) {
        case ActionKind::File:
            return PlayFileSaid(action.argument);
        case ActionKind::Text:
            SpeakText(action.argument);
            break;
        case ActionKind::Spell:
            SpellText(action.argument);
            break;
        case ActionKind::Dtmf:
            DialDtmf(action.argument);
            break;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (WantsHelp(argc, argv)) {
        Usage(std::cout);
        return 0;
    }
    SpeakOptions options;
    if (!ParseArguments(argc, argv, options)) {
        Usage(std::cerr);
        return 2;
    }
    // No window, but the sound card, unless a backend is chosen explicitly.
    plat::RunWithoutWindow();
    plat::SetNoSoundNotice(SayNoSound);
    StartUnits();
    StartSpeech(options.level, "");
    bool allDone = true;
    for (const Action& action : options.actions) allDone = Perform(action) && allDone;
    while (SpeechBusy()) plat::WaitMessage();
    FinishSpeech();
    if (!allDone || plat::SoundDeviceMissing()) plat::ExitProcess(kActionFailedStatus);
    CloseConsole();
}
