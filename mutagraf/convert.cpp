#include "mutagraf/convert.h"

#include <cstring>

bool ConvertLine(const CodeTable& table, std::string_view line, OutputFile& out) {
    std::size_t at = 0;
    for (;;) {
        const void* mark = std::memchr(line.data() + at, kCodeMark, line.size() - at);
        if (mark == nullptr) break;
        const auto found = static_cast<std::size_t>(static_cast<const char*>(mark) - line.data());
        const Replacement r = FindReplacement(table, line, found);
        WriteOutput(out, line.data() + at, found - at);
        WriteOutput(out, r.text.data(), r.text.size());
        at = found + r.consumed;
    }
    WriteOutput(out, line.data() + at, line.size() - at);
    return WriteOutput(out, "\r\n", 2);
}

ConversionOutcome ConvertLines(const CodeTable& table, TextLineReader& in, OutputFile& out) {
    std::string_view line;
    while (ReadTextLine(in, line)) {
        if (!ConvertLine(table, line, out)) return ConversionOutcome::WriteFailed;
    }
    return in.failed ? ConversionOutcome::ReadFailed : ConversionOutcome::Done;
}
