/*
 * Turns a failed file's errno into words for the user, then stops the program. FileErrorText looks
 * the number up in a fixed table and adds the number itself. WriteFileErrorToStderr prints the
 * system's own text, with the name converted from Windows-1252 to UTF-8. StopOnFileFailure sends
 * the table's text to the console and to speech, waits for the speech to end, and exits with
 * kFileFailureStatus.
 */
#include "mutagraf/file_failure.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ostream>

#include "crt/crt.h"
#include "mutagraf/text_lines.h"
#include "platform/os/cp1252.h"
#include "platform/os/messages.h"
#include "platform/os/process.h"
#include "platform/os/visible_text.h"
#include "speech/speech.h"
#include "speech/startup.h"

namespace {

struct ErrorWords {
    int error;
    const char* words;
};

// EMFILE and ENFILE share one text, and a number missing here gets "erro N" alone.
constexpr ErrorWords kErrorWords[] = {
    {ENOENT, "arquivo ou pasta n\xE3o existe"},
    {EACCES, "acesso negado"},
    {EPERM, "opera\xE7\xE3o n\xE3o permitida"},
    {EISDIR, "\xE9 uma pasta"},
    {ENOTDIR, "parte do caminho n\xE3o \xE9 uma pasta"},
    {ENOSPC, "disco cheio"},
    {EDQUOT, "cota do disco esgotada"},
    {EROFS, "disco somente para leitura"},
    {EIO, "erro de leitura ou grava\xE7\xE3o no disco"},
    {EFBIG, "arquivo grande demais"},
    {ENAMETOOLONG, "nome longo demais"},
    {ELOOP,
     "liga\xE7\xF5"
     "es simb\xF3licas demais"},
    {EMFILE, "arquivos abertos demais"},
    {ENFILE, "arquivos abertos demais"},
    {ENXIO, "dispositivo ausente ou sem leitor"},
    {ETXTBSY, "arquivo em uso"},
    {EOVERFLOW, "linha longa demais"},
};

}  // namespace

std::string FileErrorText(int error) {
    for (const ErrorWords& w : kErrorWords) {
        if (w.error == error) return std::string(w.words) + " (erro " + std::to_string(error) + ")";
    }
    return "erro " + std::to_string(error);
}

// The text reader refuses a line past its limit with EOVERFLOW, whose system words say nothing
// of lines.
void WriteFileErrorToStderr(const std::string& fileName, int error) {
    const std::string cause =
        error == EOVERFLOW ? "a line is longer than " + std::to_string(kLongestLine) + " bytes"
                           : std::string(std::strerror(error));
    std::fprintf(stderr, "mutagraf: %s: %s\n",
                 plat::VisibleText(plat::Cp1252ToUtf8(fileName)).c_str(), cause.c_str());
}

void StopOnFileFailure(const std::string& fileName, int error) {
    // The file name goes in unconverted, unlike the one sent to standard error.
    const std::string message = "Erro no arquivo " + fileName + ": " + FileErrorText(error);
    WriteFileErrorToStderr(fileName, error);
    ConsoleOutput() << message << std::endl;
    SpeakText(message);
    while (SpeechBusy()) plat::WaitMessage();
    // This runs only once the busy loop has ended, so the message is heard before the exit.
    FinishSpeech();
    plat::ExitProcess(kFileFailureStatus);
}
