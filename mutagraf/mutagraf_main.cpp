// mutagraf: rewrites a text file by a code table, asking for the files by voice.
#include <csignal>

#include "mutagraf/program.h"
#include "programs/units.h"

int main() {
    // A full disk, a file size limit or a closed pipe must come back as failed writes, which the
    // program reports, rather than end it without a word.
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
    StartUnits();
    RunConversionProgram();
}
