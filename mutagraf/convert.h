// Rewriting a text file by the code table, line by line: every backtick is replaced by what
// FindReplacement gives, every other byte is copied, and every line is written with CR LF.
// Replacements are written as they are and never scanned again.
#pragma once
#include <string_view>

#include "mutagraf/code_table.h"
#include "mutagraf/output_file.h"
#include "mutagraf/text_lines.h"

enum class ConversionOutcome { Done, ReadFailed, WriteFailed };

// Converts every line the reader gives, stopping at the first read or write failure.
ConversionOutcome ConvertLines(const CodeTable& table, TextLineReader& in, OutputFile& out);
