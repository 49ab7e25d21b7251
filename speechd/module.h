// The output module: the protocol read from the server, the settings, and the messages spoken
// with one of the two voices, their sound sent to the server (or to our own device when the
// server asks the module to play it itself), their marks reported as they are reached.
// One thread does it all: between two short pieces of sound it looks for what the server has
// sent, so that STOP cuts the speech within one piece.
#pragma once
#include <string>

namespace spd {

// What the module's configuration file (given by the server on the command line) may say.
struct ModuleOptions {
    std::string defaultVoice = "kelmar-natural";
    std::string configFolder;  // the folder of KELMAR.INI; empty: where the programs look
};

// Reads `KelmarDefaultVoice "NAME"` and `KelmarConfigFolder "PATH"` lines; other lines
// (comments, the server's own options) are passed over. False when the file cannot be read.
bool ReadModuleOptions(const std::string& path, ModuleOptions& options);

// Runs until QUIT or the end of the input; the exit status.
int RunModule(int in, int out, const ModuleOptions& options);

}  // namespace spd
