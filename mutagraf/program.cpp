#include "mutagraf/program.h"

#include <cerrno>
#include <cstdio>
#include <ostream>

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

std::string AskFor(const char* question, const char* prompt) {
    SayLine(question, prompt);
    std::string answer;
    ReadSpokenLine(answer);
    return answer;
}

// A folder opens for reading here, but it is no file to read.
std::FILE* OpenForReading(const std::string& name) {
    if (!plat::FileExists(name)) {
        errno = ENOENT;
        return nullptr;
    }
    return plat::OpenFile(name, "rb");
}

void CloseCheckedInput(std::FILE* file, const std::string& name) {
    if (std::fclose(file) != 0) StopOnFileFailure(name, errno);
}

void ReportTableLine(long lineNumber) {
    ConsoleOutput() << kInvalidLine << std::flush;
    SpeakPrompt("CVCODINV");
    WriteSpokenNumber(lineNumber);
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
    std::FILE* input = OpenForReading(p.InputFileName);
    if (input == nullptr) {
        SayLine(kNoInput, "CVARQNAO");
        EndProgram();
    }
    CloseCheckedInput(input, p.InputFileName);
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
    const TableReadResult read = ReadCodeTableFile(
        file, p.Table, [](long lineNumber, TableLineProblem) { ReportTableLine(lineNumber); });
    std::fclose(file);
    if (read.failed) StopOnFileFailure(p.CodeTableFileName, read.error);
}

void ConvertFile() {
    const ConversionProgram& p = TheConversion();
    std::FILE* input = OpenForReading(p.InputFileName);
    if (input == nullptr) StopOnFileFailure(p.InputFileName, errno);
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
