// Telling the user which file failed and why.
#pragma once
#include <string>

// Exit status after a file failure the program cannot go on from.
constexpr int kFileFailureStatus = 1;

// The cause in Portuguese, Windows-1252, with the system's number.
std::string FileErrorText(int error);
// One line on standard error: the program, the file and the system's own words.
void WriteFileErrorToStderr(const std::string& fileName, int error);
// Names the file and the cause on the console, by voice and on standard error, waits until it
// has been heard (a key cuts it) and ends the program with kFileFailureStatus.
[[noreturn]] void StopOnFileFailure(const std::string& fileName, int error);
