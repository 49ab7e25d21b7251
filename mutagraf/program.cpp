#include "mutagraf/program.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <ostream>
#include <string>

#include "crt/crt.h"
#include "mutagraf/convert.h"
#include "mutagraf/file_failure.h"
#include "platform/os/files.h"
#include "platform/os/messages.h"
#include "speech/config.h"
#include "speech/line_editor.h"
#include "speech/speech.h"
#include "speech/startup.h"

namespace {

// Console texts, Windows-1252.
constexpr const char* kTitle =
    "Conversor de c\xF3"
    "digos para o Lumidot - v1.0";
constexpr const char* kAskInput = "Qual o arquivo a converter ? ";
constexpr const char* kNoInput = "Arquivo n\xE3o existe, programa terminado";
constexpr const char* kAskOutput =
    "Qual o arquivo de sa\xED"
    "da ? ";
constexpr const char* kAskTable =
    "Qual o arquivo de codifica\xE7\xE3o ? Assumo \\kelmar\\codmat.amb";
constexpr const char* kNoTable = "Arquivo de codifica\xE7\xE3o n\xE3o existe, programa terminado";
constexpr const char* kInvalidLine = "Codigo inv\xE1lido na linha ";
constexpr const char* kDiskProblem = "Problemas no disco";
constexpr const char* kFinished = "Convers\xE3o terminada";

void SayLine(const char* text, const char* prompt) {
    ConsoleOutput() << text << '\n';
    SpeakPrompt(prompt);
}

// The line editor takes this many characters and beeps at more: an answer that fills it may
// have lost its end (a folder's name, the ".txt"), and a file of a cut name must not be read or
// written in its place.
constexpr std::size_t kLongestAnswer = 255;

std::string AskFor(const char* question, const char* prompt) {
    SayLine(question, prompt);
    std::string answer;
    ReadSpokenLine(answer);
    if (answer.size() >= kLongestAnswer) StopOnFileFailure(answer, ENAMETOOLONG);
    return answer;
}

// A file is opened once and read from what was opened: a FIFO or a device gives its bytes
// once, and a check that opened it apart would lose them. A name that holds nothing, or a folder
// (which opens for reading here but is no file to read), is a missing file; any other failure
// (no permission to read, a loop of links) stops the program with its cause, since the file is
// there and the user must learn why it cannot be read.
std::FILE* OpenForReading(const std::string& name) {
    std::FILE* file = plat::OpenFile(name, "rb");
    if (file == nullptr) {
        if (errno == ENOENT || errno == ENOTDIR || name.empty()) return nullptr;
        StopOnFileFailure(name, errno);
    }
    struct stat info;
    if (::fstat(::fileno(file), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fclose(file);
        return nullptr;
    }
    return file;
}

void ReportTableLine(long lineNumber) {
    ConsoleOutput() << kInvalidLine << std::flush;
    SpeakPrompt("CVCODINV");
    WriteSpokenNumber(lineNumber);
    ConsoleOutput() << '\n';
}

// A table of many bad lines would be told line by line for as long as it is long, each message
// shown and spoken: the first few are told, and the rest in one line once the table is read.
constexpr long kTableLinesTold = 5;

struct RefusedTableLines {
    long count = 0;
};

void TellRefusedTableLine(RefusedTableLines& refused, long lineNumber) {
    if (++refused.count <= kTableLinesTold) ReportTableLine(lineNumber);
}

void TellRefusedRest(const RefusedTableLines& refused) {
    const long rest = refused.count - kTableLinesTold;
    if (rest <= 0) return;
    WriteSpoken("Mais " + std::to_string(rest) +
                (rest == 1 ? " linha com c\xF3"
                             "digo inv\xE1lido"
                           : " linhas com c\xF3"
                             "digo inv\xE1lido"));
    ConsoleOutput() << '\n';
}

void WaitWhileSpeaking() {
    while (SpeechBusy()) plat::WaitMessage();
}

}  // namespace

ConversionProgram& TheConversion() {
    static ConversionProgram program;
    return program;
}

void AskFileNames() {
    ConversionProgram& p = TheConversion();
    ClearScreen();
    StartSpeech(0, ReadConfigValue("MUTAGRAF", "DIRMUTAGRAF"));
    SayLine(kTitle, "CVINIC");
    ConsoleOutput() << '\n';
    p.InputFileName = AskFor(kAskInput, "CVNOMARQ");
    if (p.InputFileName.empty()) CloseConsole();
    p.Input = OpenForReading(p.InputFileName);
    if (p.Input == nullptr) {
        SayLine(kNoInput, "CVARQNAO");
        EndProgram();
    }
    p.OutputFileName = AskFor(kAskOutput, "CVNOMSAI");
    if (p.OutputFileName.empty()) CloseConsole();
}

std::string DefaultCodeTableName() {
    if (ReadConfigValue("TRADUTOR", "PARIVEL") == "SIM") {
        return ReadConfigValue("KELMAR", "PGMKELMAR") + "\\codmat.amb";
    }
    return "\\kelmar\\codmat.amb";
}

void ReadCodeTable() {
    ConversionProgram& p = TheConversion();
    p.CodeTableFileName = AskFor(kAskTable, "CVARQCOD");
    if (p.CodeTableFileName.empty()) p.CodeTableFileName = DefaultCodeTableName();
    std::FILE* file = OpenForReading(p.CodeTableFileName);
    if (file == nullptr) {
        SayLine(kNoTable, "CVCODNAO");
        EndProgram();
    }
    RefusedTableLines refused;
    const TableReadResult read =
        ReadCodeTableFile(file, p.Table, [&refused](long lineNumber, TableLineProblem) {
            TellRefusedTableLine(refused, lineNumber);
        });
    std::fclose(file);
    TellRefusedRest(refused);
    if (read.failed) StopOnFileFailure(p.CodeTableFileName, read.error);
}

void ConvertFile() {
    ConversionProgram& p = TheConversion();
    std::FILE* input = p.Input;
    p.Input = nullptr;
    OutputFile output;
    if (!CreateOutputFile(output, p.OutputFileName)) {
        std::fclose(input);
        StopOnFileFailure(p.OutputFileName, output.error);
    }
    TextLineReader reader;
    StartLineReader(reader, input);
    ConversionOutcome outcome = ConvertLines(p.Table, reader, output);
    if (outcome == ConversionOutcome::Done && !CommitOutputFile(output)) {
        outcome = ConversionOutcome::WriteFailed;
    }
    AbandonOutputFile(output);
    std::fclose(input);
    if (outcome == ConversionOutcome::Done) return;
    const bool reading = outcome == ConversionOutcome::ReadFailed;
    // A line past the limit is no disk problem: the input is refused as it is, with its cause.
    if (reading && reader.error == EOVERFLOW) StopOnFileFailure(p.InputFileName, EOVERFLOW);
    WriteFileErrorToStderr(reading ? p.InputFileName : p.OutputFileName,
                           reading ? reader.error : output.error);
    SayLine(kDiskProblem, "CVERRDSK");
}

void EndProgram() {
    WaitWhileSpeaking();
    FinishSpeech();
    CloseConsole();
}

void RunConversionProgram() {
    AskFileNames();
    ReadCodeTable();
    ConvertFile();
    SayLine(kFinished, "CVFIM");
    EndProgram();
}
