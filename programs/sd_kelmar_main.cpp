// sd_kelmar: our two Portuguese voices as a speech-dispatcher output module. The server starts
// it with its configuration file and speaks the module protocol on its standard input and
// output; the log goes to standard error.
//   sd_kelmar [CONFIGFILE]
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/process.h"
#include "programs/units.h"
#include "speechd/module.h"

int main(int argc, char** argv) {
    // The protocol keeps standard output for itself: anything else a module of the library
    // might print there would corrupt it, so the descriptor 1 goes to the log from now on.
    const int protocol = ::dup(STDOUT_FILENO);
    if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
        std::perror("sd_kelmar");
        return 1;
    }
    std::signal(SIGPIPE, SIG_IGN);
    spd::ModuleOptions options;
    if (argc > 1 && !spd::ReadModuleOptions(argv[1], options))
        std::fprintf(stderr, "sd_kelmar: %s cannot be read; the defaults are used\n", argv[1]);
    if (!options.configFolder.empty()) ::setenv("KELMAR_WINDIR", options.configFolder.c_str(), 1);
    plat::RunWithoutWindow();
    StartUnits();
    return spd::RunModule(STDIN_FILENO, protocol, options);
}
