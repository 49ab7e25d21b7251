// Feeds arbitrary bytes as a code table file, then uses each of its lines as text to convert:
// the table never holds more than its capacity nor a code that is not a backtick and no blanks,
// and every match the index finds is the one a scan of the table in order finds.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "mutagraf/code_table.h"
#include "mutagraf/text_lines.h"

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

Replacement ScanInOrder(const CodeTable& table, std::string_view line, std::size_t at) {
    for (std::size_t i = 0; i < table.codes.size(); ++i) {
        if (line.substr(at, table.codes[i].size()) == table.codes[i]) {
            return {table.replacements[i], table.codes[i].size()};
        }
    }
    return {line.substr(at, 1), 1};
}

void CheckTable(const CodeTable& table, long lines, long reported) {
    Check(table.count >= 0 && table.count <= MaxCodeEntries);
    Check(table.codes.size() == static_cast<std::size_t>(table.count));
    Check(table.replacements.size() == table.codes.size());
    Check(table.count + reported <= lines);
    for (std::size_t i = 0; i < table.codes.size(); ++i) {
        Check(!table.codes[i].empty() && table.codes[i][0] == kCodeMark);
        Check(table.codes[i].find(' ') == std::string::npos);
        Check(table.replacements[i].find(' ') == std::string::npos);
    }
}

void CheckMatches(const CodeTable& table, std::string_view line) {
    for (std::size_t at = 0; at < line.size(); ++at) {
        if (line[at] != kCodeMark) continue;
        const Replacement want = ScanInOrder(table, line, at);
        const Replacement got = FindReplacement(table, line, at);
        Check(got.consumed == want.consumed && got.text == want.text);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::FILE* file = fmemopen(const_cast<std::uint8_t*>(data), size, "rb");
    if (file == nullptr) return 0;  // fmemopen refuses an empty buffer
    CodeTable table;
    long lastLine = 0;
    long reported = 0;
    const TableReadResult result = ReadCodeTableFile(file, table, [&](long line, TableLineProblem) {
        Check(line > lastLine);
        lastLine = line;
        ++reported;
    });
    Check(!result.failed);
    std::rewind(file);
    TextLineReader reader;
    StartLineReader(reader, file);
    std::string_view line;
    long lines = 0;
    while (ReadTextLine(reader, line)) {
        ++lines;
        CheckMatches(table, line);
    }
    CheckTable(table, lines, reported);
    std::fclose(file);
    return 0;
}
