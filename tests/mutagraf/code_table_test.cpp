// The code table: how its lines are classified and split, how the table is filled from a file,
// and which entry FindReplacement chooses.
#include "mutagraf/code_table.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;

// Entries go in the order given, and the table is indexed after the last one is added. Every test
// here searches only indexed tables.
CodeTable TableOf(const Entries& entries) {
    CodeTable table;
    for (const auto& [code, replacement] : entries) AddCodeEntry(table, code, replacement);
    IndexCodeTable(table);
    return table;
}

struct ParseCase {
    const char* name;
    std::string line;
    TableLineKind kind;
    std::string code;
    std::string replacement;
};

// A kept line must start with a backtick, and an empty line or a ';' line is ignored. The code
// runs to the first space, since a tab is an ordinary byte. The replacement is the next word, and
// any text after it is dropped. A code alone gets an empty replacement.
const ParseCase kParseCases[] = {
    {"empty", "", TableLineKind::Ignored, "", ""},
    {"comment", "; `a x", TableLineKind::Ignored, "", ""},
    {"entry", "`ao \xE3o", TableLineKind::Entry, "`ao", "\xE3o"},
    {"code_alone_deletes", "`b", TableLineKind::Entry, "`b", ""},
    {"code_and_blanks", "`b   ", TableLineKind::Entry, "`b", ""},
    {"many_blanks_then_remark", "`a   x y z", TableLineKind::Entry, "`a", "x"},
    {"tab_is_an_ordinary_byte", "`a\tx", TableLineKind::Entry, "`a\tx", ""},
    {"tab_inside_replacement", "`a x\ty z", TableLineKind::Entry, "`a", "x\ty"},
    {"lone_backtick", "`", TableLineKind::Entry, "`", ""},
    {"replacement_with_backtick", "`q `r", TableLineKind::Entry, "`q", "`r"},
    {"leading_blank_is_invalid", " `a x", TableLineKind::Invalid, "", ""},
    {"leading_tab_is_invalid", "\t`a x", TableLineKind::Invalid, "", ""},
    {"other_first_byte", "a`b c", TableLineKind::Invalid, "", ""},
};

class ParseTableLineTest : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTableLineTest, ClassifiesAndSplits) {
    const ParseCase& c = GetParam();
    const TableLine parsed = ParseTableLine(c.line);
    EXPECT_EQ(parsed.kind, c.kind);
    EXPECT_EQ(parsed.code, c.code);
    EXPECT_EQ(parsed.replacement, c.replacement);
}

INSTANTIATE_TEST_SUITE_P(Lines, ParseTableLineTest, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Defaulted equality lets whole vectors of reports be compared.
struct Reported {
    long line;
    TableLineProblem problem;
    bool operator==(const Reported&) const = default;
};

struct ReadOutcome {
    CodeTable table;
    std::vector<Reported> reports;
    TableReadResult result;
};

// The text goes into a temporary file that is rewound, so the reader starts at the first byte.
// Each problem is collected through the callback with its line number.
ReadOutcome ReadTableText(const std::string& text) {
    ReadOutcome out;
    std::FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    out.result = ReadCodeTableFile(file, out.table, [&](long line, TableLineProblem problem) {
        out.reports.push_back({line, problem});
    });
    std::fclose(file);
    return out;
}

TEST(ReadCodeTableFile, LineNumbersCountEveryLine) {
    const ReadOutcome r =
        ReadTableText("; comment\r\n\r\n`a x\r\nbad line\n`b\ty\n  \n`c z remark\x1a\nlast");
    EXPECT_FALSE(r.result.failed);
    EXPECT_EQ(r.reports, (std::vector<Reported>{{4, TableLineProblem::Invalid},
                                                {6, TableLineProblem::Invalid},
                                                {8, TableLineProblem::Invalid}}));
    ASSERT_EQ(r.table.count, 3);
    EXPECT_EQ(r.table.codes, (std::vector<std::string>{"`a", "`b\ty", "`c"}));
    EXPECT_EQ(r.table.replacements, (std::vector<std::string>{"x", "", "z"}));
}

TEST(ReadCodeTableFile, CtrlZAtALineStartEndsTheTable) {
    // The ctrl-Z opens the second line, so neither that line nor "bad" is read or reported.
    const ReadOutcome r = ReadTableText("`a x\n\x1a`b y\nbad\n");
    EXPECT_TRUE(r.reports.empty());
    EXPECT_EQ(r.table.count, 1);
}

TEST(ReadCodeTableFile, EntriesPastTheCapacityAreReportedAndDropped) {
    std::string text;
    char code[8];
    for (int i = 1; i <= MaxCodeEntries + 2; ++i) {
        std::snprintf(code, sizeof code, "`%04d", i);
        text += std::string(code) + " n\n";
    }
    text += "oops\n";
    const ReadOutcome r = ReadTableText(text);
    EXPECT_EQ(r.table.count, MaxCodeEntries);
    EXPECT_EQ(r.table.codes.size(), static_cast<std::size_t>(MaxCodeEntries));
    EXPECT_EQ(r.reports, (std::vector<Reported>{{1001, TableLineProblem::TableFull},
                                                {1002, TableLineProblem::TableFull},
                                                {1003, TableLineProblem::Invalid}}));
    // The last kept code matches all 5 bytes. The first dropped code is unknown, so only its
    // backtick is consumed.
    EXPECT_EQ(FindReplacement(r.table, "`1000", 0).consumed, 5u);
    EXPECT_EQ(FindReplacement(r.table, "`1001", 0).consumed, 1u);
}

TEST(ReadCodeTableFile, AReadFailureIsTold) {
    // Opening a directory for reading succeeds, but reading it fails. The result must say so with
    // a non-zero error, not look like an empty table.
    std::FILE* folder = std::fopen("/", "rb");
    ASSERT_NE(folder, nullptr);
    CodeTable table;
    const TableReadResult result = ReadCodeTableFile(folder, table, [](long, TableLineProblem) {});
    std::fclose(folder);
    EXPECT_TRUE(result.failed);
    EXPECT_NE(result.error, 0);
}

struct FindCase {
    const char* name;
    Entries entries;
    std::string line;
    std::size_t at;
    std::string text;
    std::size_t consumed;
};

const Entries kShortFirst = {{"`a", "x"}, {"`ab", "y"}};
const Entries kLongFirst = {{"`ab", "y"}, {"`a", "x"}};
const Entries kLoneMark = {{"`a", "x"}, {"`", ""}, {"`b", "y"}};
const Entries kShared = {{"`abcd", "1"}, {"`abx", "2"}, {"`ab", "3"}, {"`abc", "4"}};

// The first entry in table order that matches wins, whatever its length, and a code longer than
// the rest of the line never matches. A lone backtick matches wherever it is reached and deletes
// one byte. An unmatched backtick is copied as one byte. For later_position, `abcd and `abx run
// past "`ab", so the third entry matches.
const FindCase kFindCases[] = {
    {"earlier_shorter_code_wins", kShortFirst, "`ab", 0, "x", 2},
    {"earlier_longer_code_wins", kLongFirst, "`ab", 0, "y", 3},
    {"longer_code_falls_back", kLongFirst, "`ac", 0, "x", 2},
    {"same_code_twice_first_used", {{"`a", "1"}, {"`a", "2"}}, "`a", 0, "1", 2},
    {"lone_backtick_deletes_unmatched", kLoneMark, "`c", 0, "", 1},
    {"lone_backtick_hides_later_entries", kLoneMark, "`b", 0, "", 1},
    {"entry_before_lone_backtick", kLoneMark, "`a", 0, "x", 2},
    {"lone_backtick_at_line_end", kLoneMark, "z`", 1, "", 1},
    {"unmatched_copied", kShortFirst, "`z", 0, "`", 1},
    {"backtick_at_line_end", kShortFirst, "ab`", 2, "`", 1},
    {"code_runs_past_line_end", {{"`abc", "q"}}, "`ab", 0, "`", 1},
    {"shared_start_deepest", kShared, "`abcd!", 0, "1", 5},
    {"shared_start_middle", kShared, "`abce", 0, "3", 3},
    {"shared_start_branch", kShared, "`abx", 0, "2", 4},
    {"later_position", kShared, "12`abx`ab", 6, "3", 3},
    {"bytes_above_127", {{"`\xE3", "\xC3"}}, "`\xE3o", 0, "\xC3", 2},
    {"empty_table", {}, "`a", 0, "`", 1},
};

class FindReplacementTest : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindReplacementTest, FirstMatchInTableOrder) {
    const FindCase& c = GetParam();
    const CodeTable table = TableOf(c.entries);
    const Replacement r = FindReplacement(table, c.line, c.at);
    EXPECT_EQ(r.text, c.text);
    EXPECT_EQ(r.consumed, c.consumed);
}

INSTANTIATE_TEST_SUITE_P(Cases, FindReplacementTest, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The table searched entry by entry, as the rule reads: the first code that equals the bytes at
// the position (a code longer than the rest of the line does not).
Replacement FirstMatchByScan(const CodeTable& table, std::string_view line, std::size_t at) {
    for (int i = 0; i < table.count; ++i) {
        const std::string& code = table.codes[static_cast<std::size_t>(i)];
        if (line.substr(at, code.size()) == code) {
            return {table.replacements[static_cast<std::size_t>(i)], code.size()};
        }
    }
    return {line.substr(at, 1), 1};
}

// Small alphabets make shared starts, duplicates and lone backticks common.
TEST(FindReplacement, AgreesWithAScanOfTheTableInOrder) {
    // A fixed seed makes a failing round repeat.
    std::mt19937 random(20261212);
    const std::string alphabet = "`ab\xE3";
    auto text = [&](std::size_t least, std::size_t most) {
        std::string s;
        for (std::size_t n = least + random() % (most - least + 1); n > 0; --n) {
            s += alphabet[random() % 4];
        }
        return s;
    };
    for (int round = 0; round < 2000; ++round) {
        CodeTable table;
        // A lone backtick, which matches everywhere, only now and then.
        for (int n = static_cast<int>(random() % 12); n > 0; --n) {
            // About one code in 16 is a lone backtick.
            const std::string code = "`" + (random() % 16 == 0 ? "" : text(1, 5));
            // The replacement is the entry's number, so a mismatch shows which entry was picked.
            AddCodeEntry(table, code, std::to_string(table.count + 1));
        }
        IndexCodeTable(table);
        // Only positions holding a backtick are compared, since a code always begins with one.
        const std::string line = "`" + text(0, 12);
        for (std::size_t at = 0; at < line.size(); ++at) {
            if (line[at] != '`') continue;
            const Replacement want = FirstMatchByScan(table, line, at);
            const Replacement got = FindReplacement(table, line, at);
            ASSERT_EQ(got.text, want.text) << "round " << round << " at " << at;
            ASSERT_EQ(got.consumed, want.consumed) << "round " << round << " at " << at;
        }
    }
}

}  // namespace
