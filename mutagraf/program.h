// The conversion program's own flow: it asks for the file to convert, the output file and the
// code table, reads the table, converts, and says that it has finished. Every message is
// written on the console and announced by its recorded prompt.
#pragma once
#include <cstdio>
#include <string>

#include "mutagraf/code_table.h"

struct ConversionProgram {
    std::string InputFileName;  // names exactly as typed
    std::string OutputFileName;
    std::string CodeTableFileName;
    CodeTable Table;
    std::FILE* Input = nullptr;  // opened when its name is given, read by the conversion
};

// Owned by the program's unit.
ConversionProgram& TheConversion();

// The whole flow; does not return.
[[noreturn]] void RunConversionProgram();

void AskFileNames();
void ReadCodeTable();
void ConvertFile();
[[noreturn]] void EndProgram();

// The table file named when the answer is empty, from "PARIVEL" and "PGMKELMAR".
std::string DefaultCodeTableName();
