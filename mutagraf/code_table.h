// The code table: which text replaces each coded sequence of the file being converted. Each
// code begins with the backtick; entries keep the order of their lines in the table file and the
// first entry that matches wins, even when a later, longer code also matches.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

constexpr int MaxCodeEntries = 1000;
// The longest code an entry may have: what a line of the line editor holds. The index takes
// tens of bytes for each byte of a code, so the table's memory stays bounded.
constexpr std::size_t kLongestCode = 255;
constexpr char kCodeMark = '`';

// A node of the index of the codes: the codes that share their first bytes share the path from
// the root (the backtick itself) to here.
struct CodeNode {
    int entry = 0;               // the first entry whose code ends here; 0 for none
    int firstBelow = 0;          // the smallest entry at or below this node; 0 for none
    std::uint32_t depth = 0;     // bytes of the code up to here, the backtick included
    std::uint32_t children = 0;  // nodes right below
    std::uint8_t lead = 0;       // for a node of depth 2: the byte after the backtick
};

struct PairAnswer {
    // Every answer of an indexed table is Matched (a piece of the pool, which may be the backtick
    // itself) or WalkIndex; Unanswered only before the table is indexed.
    enum Kind : std::uint8_t { Unanswered, Matched, WalkIndex };
    std::uint32_t textAt = 0;  // the replacement in CodeTable::pool
    std::uint16_t textLength = 0;
    std::uint8_t consumed = 1;
    Kind kind = Unanswered;
};

struct CodeTable {
    int count = 0;  // entries 1..count live at index 0..count-1
    std::vector<std::string> codes;
    std::vector<std::string> replacements;
    // The index that FindReplacement walks; rebuilt by IndexCodeTable. The nodes of the byte after
    // the backtick and of the two bytes after it are found in tables (both looked up at once), the
    // nodes below them in one hash of (node, byte).
    std::vector<CodeNode> nodes;                 // nodes[0] is the lone backtick
    std::array<std::uint32_t, 256> afterMark{};  // nodes of depth 2 by byte; 0 for none
    std::vector<std::uint32_t> afterPair;        // nodes of depth 3 by byte pair; empty if none
    std::vector<std::uint64_t> childKeys;        // open addressing: (parent << 8 | byte) + 1
    std::vector<std::uint32_t> childNodes;
    // The answer for each pair of bytes after the backtick, worked out once, so that codes of up
    // to three bytes cost one look-up; the others say that the index must be walked.
    std::vector<PairAnswer> pairAnswers;  // 65536 entries
    std::string pool;                     // every replacement, one after the other, then slack
    std::vector<std::size_t> poolAt;      // where each entry's replacement starts in the pool
    std::size_t markAt = 0;               // where the pool holds a lone backtick
};

// Every replacement FindReplacement gives is followed in memory by at least this many readable
// bytes: those of the pool, or, for a lone backtick, those that follow the line it was found in.
constexpr std::size_t kReplacementSlack = 16;

enum class TableLineKind { Ignored, Entry, Invalid };

struct TableLine {
    TableLineKind kind = TableLineKind::Ignored;
    std::string_view code;         // for an entry
    std::string_view replacement;  // for an entry; may be empty
};

// Classifies one line of a table file by its first byte and splits an entry on the space. An
// entry whose code is longer than kLongestCode is an invalid line.
TableLine ParseTableLine(std::string_view line);

// False, and nothing stored, when the table already holds MaxCodeEntries entries.
bool AddCodeEntry(CodeTable& table, std::string_view code, std::string_view replacement);

// What reading a table file met that the user must hear of.
enum class TableLineProblem { Invalid, TableFull };
using TableLineReport = std::function<void(long lineNumber, TableLineProblem problem)>;

struct TableReadResult {
    bool failed = false;  // a read failed
    int error = 0;        // its errno
};
// Reads the table from an open file into an empty table and indexes it. Line numbers count every
// line from 1. An entry line past MaxCodeEntries is reported and adds nothing.
TableReadResult ReadCodeTableFile(std::FILE* file, CodeTable& table, const TableLineReport& report);

// Rebuilds the index after entries were added.
void IndexCodeTable(CodeTable& table);

struct Replacement {
    std::string_view text;
    std::size_t consumed = 1;  // bytes of the line taken, at least 1
};
// The replacement for the backtick at offset `at` (0-based) of the line: the first entry in
// table order whose code equals the line's bytes from `at`; else the backtick alone. It runs
// for every code of the file: the answer for the pair of bytes after the backtick is looked up
// here, and the index is walked only where that answer is not the whole answer.
Replacement FindReplacementByWalk(const CodeTable& table, std::string_view line, std::size_t at);
inline Replacement FindReplacement(const CodeTable& table, std::string_view line, std::size_t at) {
    if (at + 2 < line.size() && !table.pairAnswers.empty()) {
        const auto first = static_cast<std::uint8_t>(line[at + 1]);
        const auto second = static_cast<std::uint8_t>(line[at + 2]);
        const PairAnswer& a = table.pairAnswers[static_cast<std::size_t>(first) << 8 | second];
        if (a.kind == PairAnswer::Matched) {
            return Replacement{std::string_view(table.pool.data() + a.textAt, a.textLength),
                               a.consumed};
        }
    }
    return FindReplacementByWalk(table, line, at);
}
