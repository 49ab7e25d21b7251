// Reading text lines, rewriting them by the code table, and writing the result so that a failure
// never leaves a half-written file in place of anything.
#include "mutagraf/convert.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "tests/platform/temp_folder.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

// The bytes are written to a temporary file that is rewound for reading. The caller closes it.
std::FILE* FileWith(const std::string& bytes) {
    std::FILE* file = std::tmpfile();
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    return file;
}

Lines ReadLines(const std::string& bytes) {
    std::FILE* file = FileWith(bytes);
    TextLineReader reader;
    StartLineReader(reader, file);
    Lines lines;
    std::string_view line;
    while (ReadTextLine(reader, line)) lines.emplace_back(line);
    // Every case must read to a clean end, not stop on a failure.
    EXPECT_FALSE(reader.failed);
    std::fclose(file);
    return lines;
}

struct LineCase {
    const char* name;
    std::string bytes;
    Lines lines;
};

// LF ends a line, and any CR is dropped wherever it stands. A last line without an end still
// counts, but a lone CR after the last end makes an empty line. ctrl-Z at a line start ends the
// file; elsewhere it is data.
const LineCase kLineCases[] = {
    {"empty_file", "", {}},
    {"lf_and_last_line_without_end", "a\nb", {"a", "b"}},
    {"cr_lf", "a\r\nb\r\n", {"a", "b"}},
    {"empty_lines", "\n\r\n\n", {"", "", ""}},
    {"lone_cr_dropped", "a\rb\r\r\nc\r", {"ab", "c"}},
    {"only_crs_after_the_last_end", "a\n\r", {"a", ""}},
    {"ctrl_z_at_line_start_ends", "a\n\x1a\nb\n", {"a"}},
    {"ctrl_z_first_byte",
     "\x1a"
     "a\n",
     {}},
    {"ctrl_z_inside_is_data", "a\x1a\nb", {"a\x1a", "b"}},
    {"tab_and_high_bytes", "\t\xE7\xE3\x01\n", {"\t\xE7\xE3\x01"}},
};

class TextLinesTest : public ::testing::TestWithParam<LineCase> {};

TEST_P(TextLinesTest, LineConvention) {
    EXPECT_EQ(ReadLines(GetParam().bytes), GetParam().lines);
}

INSTANTIATE_TEST_SUITE_P(Cases, TextLinesTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Lines longer than the read block, with line ends and lone CRs on the block boundaries.
TEST(TextLines, LinesLongerThanTheReadBlock) {
    // The y padding leaves the CR as the last byte of a block and the LF as the first of the next.
    // The w padding then puts the lone CR at a block start, where it must still be dropped,
    // leaving "wv".
    const std::string longLine(3 * kTextReadBlock + 7, 'x');
    std::string bytes = "head\r\n" + longLine + "\r\n";
    bytes += std::string(kTextReadBlock - bytes.size() % kTextReadBlock - 1, 'y') + "\r\nz";
    bytes += std::string(kTextReadBlock - bytes.size() % kTextReadBlock, 'w') + "\rv\n";
    const Lines lines = ReadLines(bytes);
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "head");
    EXPECT_EQ(lines[1], longLine);
    EXPECT_EQ(lines[2].find_first_not_of('y'), std::string::npos);
    EXPECT_EQ(lines[3].front(), 'z');
    EXPECT_EQ(lines[3].substr(lines[3].size() - 2), "wv");
}

// The read fails with EISDIR. ReadTextLine returns false as at the end of a file, so only failed
// and error tell the two apart.
TEST(TextLines, AReadFailureIsNotTheEndOfTheFile) {
    std::FILE* folder = std::fopen("/", "rb");
    ASSERT_NE(folder, nullptr);
    TextLineReader reader;
    StartLineReader(reader, folder);
    std::string_view line;
    EXPECT_FALSE(ReadTextLine(reader, line));
    EXPECT_TRUE(reader.failed);
    EXPECT_EQ(reader.error, EISDIR);
    std::fclose(folder);
}

class ConvertTest : public ::testing::Test {
protected:
    // Converts `input` into a new file of the temporary folder and gives its bytes.
    std::string Convert(const CodeTable& table, const std::string& input,
                        std::size_t block = kTextReadBlock) {
        // The block argument sets the reader's buffer size. Every conversion must finish Done and
        // commit.
        const std::string output = (folder_.path() / "out.txt").string();
        std::FILE* in = FileWith(input);
        TextLineReader reader;
        StartLineReader(reader, in, block);
        OutputFile out;
        EXPECT_TRUE(CreateOutputFile(out, output));
        EXPECT_EQ(ConvertLines(table, reader, out), ConversionOutcome::Done);
        EXPECT_TRUE(CommitOutputFile(out));
        std::fclose(in);
        return ReadWholeFile(output);
    }

    TempFolder folder_;
};

CodeTable TableOf(const std::vector<std::pair<std::string, std::string>>& entries) {
    CodeTable table;
    for (const auto& [code, replacement] : entries) AddCodeEntry(table, code, replacement);
    IndexCodeTable(table);
    return table;
}

// A read buffer of a few bytes puts CR LF pairs, lone CRs, backticks and codes across the edges
// of every read; the result must be the one of a buffer that holds the whole file.
TEST_F(ConvertTest, ReadBufferEdgesChangeNothing) {
    // `ab comes before `abcd, so `abcd never matches in full: "`abcd" gives "1cd". The lone
    // backtick last catches every other backtick.
    const CodeTable table = TableOf({{"`ab", "1"}, {"`abcd", "2"}, {"`x", "XY"}, {"`", "<>"}});
    const struct {
        const char* name;
        std::string input;
        std::string expected;
    } cases[] = {
        {"cr_lf_split", "abc\r\nde\r\nf", "abc\r\nde\r\nf\r\n"},
        {"lone_cr_split", "ab\rc\r\r\nd", "abc\r\nd\r\n"},
        {"code_split", "xy`abcd`ab`x`\n", "xy1cd1XY<>\r\n"},
        {"cr_inside_code_split", "`a\rb`\r\n", "1<>\r\n"},
        {"backtick_last_byte", "zz`", "zz<>\r\n"},
        {"ctrl_z_after_split_line", "abcdefg\r\n\x1a`ab", "abcdefg\r\n"},
    };
    for (const auto& c : cases) {
        const std::string whole = Convert(table, c.input);
        EXPECT_EQ(whole, c.expected) << c.name;
        // Buffers of 1 to 5 bytes must reproduce the default-buffer output byte for byte.
        for (std::size_t block = 1; block <= 5; ++block) {
            EXPECT_EQ(Convert(table, c.input, block), whole) << c.name << " block " << block;
        }
    }
}

// What the conversion must give, written the plain way: at each backtick the first entry of the
// table whose code starts there, else the backtick itself.
std::string RewriteByScan(const std::vector<std::pair<std::string, std::string>>& entries,
                          const Lines& lines) {
    // At each backtick the first entry whose whole code fits gives its replacement, and the scan
    // resumes past the code, so replacements are never rescanned. Any other byte is copied, and
    // every line ends in CR LF.
    std::string result;
    for (const std::string& line : lines) {
        for (std::size_t at = 0; at < line.size();) {
            auto match = std::find_if(entries.begin(), entries.end(), [&](const auto& e) {
                return line[at] == '`' && line.compare(at, e.first.size(), e.first) == 0;
            });
            if (match == entries.end()) {
                result += line[at++];
            } else {
                result += match->second;
                at += match->first.size();
            }
        }
        result += "\r\n";
    }
    return result;
}

// Pieces between codes and replacements of every length around the sizes the conversion copies
// in one move, codes that share their starts, and a read buffer small enough to cut lines.
TEST_F(ConvertTest, AgreesWithAPlainRewriteOfEveryLine) {
    std::mt19937 random(20261213);
    auto text = [&](const std::string& alphabet, std::size_t most) {
        // The length runs from 0 to most, with each byte drawn from the alphabet.
        std::string s(random() % (most + 1), ' ');
        for (char& c : s) c = alphabet[random() % alphabet.size()];
        return s;
    };
    for (int round = 0; round < 60; ++round) {
        std::vector<std::pair<std::string, std::string>> entries;
        for (int n = 1 + static_cast<int>(random() % 30); n > 0; --n) {
            const std::string code = "`" + text("ab\xE3", 1 + random() % 4);
            entries.emplace_back(code, text("XYZ\xC9", 40));
        }
        Lines lines(1 + random() % 20);
        // Lines hold neither CR nor ctrl-Z, so the plain rewrite needs no line-end rules of its
        // own.
        for (std::string& line : lines) line = text("`ab\xE3xy", 80);
        std::string input;
        for (const std::string& line : lines) input += line + "\n";
        // Half the rounds use a 7-byte buffer, which cuts most lines and many codes.
        const std::size_t block = random() % 2 == 0 ? 7 : kTextReadBlock;
        ASSERT_EQ(Convert(TableOf(entries), input, block), RewriteByScan(entries, lines))
            << "round " << round;
    }
}

TEST_F(ConvertTest, EmptyTableOnlyMakesEveryLineEndCrLf) {
    // Backticks are copied, the CR in "d\re" is dropped, and the last line gains CR LF.
    EXPECT_EQ(Convert(TableOf({}), "a`b\nc\r\nd\re\n\nlast"), "a`b\r\nc\r\nde\r\n\r\nlast\r\n");
}

TEST_F(ConvertTest, CodesAreReplacedAndReplacementsNotScannedAgain) {
    const CodeTable table =
        TableOf({{"`a", "x"}, {"`ab", "y"}, {"`q", "`a"}, {"`d", ""}, {"`t\tz", ""}});
    // In the first line, `a wins over `ab and leaves "b". `q gives "`a", which is not rescanned,
    // and the last backtick is copied. On line two, "``a" copies the first backtick and replaces
    // `a. The mid-line ctrl-Z is data, while the one starting line four ends the input.
    EXPECT_EQ(Convert(table, "`ab`q`d.`\n`z``a\n`t\tz!\x1a\n\x1a`a\n"),
              "xb`a.`\r\n`z`x\r\n!\x1a\r\n");
}

// A code that a dropped CR interrupts is still one code: the CR is not part of the line.
TEST_F(ConvertTest, LoneCrInsideACode) {
    EXPECT_EQ(Convert(TableOf({{"`ab", "Z"}}), "`a\rb\n"), "Z\r\n");
}

// Replacements longer than their codes make the output outgrow its buffer within a line and
// across lines; a line longer than the buffer is written in pieces.
TEST_F(ConvertTest, OutputLongerThanItsBuffer) {
    const std::string big(1000, 'R');
    const CodeTable table = TableOf({{"`a", big}, {"`b", "s"}});
    std::string input, expected;
    for (int line = 0; line < 300; ++line) {
        input += "x`a`b`a\n";
        // Each input line of 8 bytes becomes 1 + 1000 + 1 + 1000 + 2 = 2004 bytes.
        expected += "x" + big + "s" + big + "\r\n";
    }
    std::string longLine;
    // The last line is over kOutputBlock + 10 input bytes, and each "`b`a." in it becomes 1002
    // output bytes.
    for (std::size_t i = 0; longLine.size() < kOutputBlock + 10; ++i) longLine += "`b`a.";
    input += longLine + "\n";
    for (std::size_t i = 0; i < longLine.size() / 5; ++i) expected += "s" + big + ".";
    expected += "\r\n";
    const std::string got = Convert(table, input);
    EXPECT_EQ(got.size(), expected.size());
    EXPECT_TRUE(got == expected);
}

class OutputFileTest : public ::testing::Test {
protected:
    std::vector<std::string> FolderEntries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(folder_.path())) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    // The error is copied out whether creation or commit failed, so callers can check the cause of
    // either.
    static bool WriteAndCommit(const std::string& path, const std::string& bytes, int* error) {
        OutputFile out;
        if (!CreateOutputFile(out, path)) {
            *error = out.error;
            return false;
        }
        WriteOutput(out, bytes.data(), bytes.size());
        const bool committed = CommitOutputFile(out);
        *error = out.error;
        return committed;
    }

    TempFolder folder_;
};

TEST_F(OutputFileTest, ReplacesAFileKeepingItsModeAndLeavesNothingElse) {
    const std::string path = folder_.Write("out.txt", "old");
    ::chmod(path.c_str(), 0640);
    int error = 0;
    // The replacement keeps mode 0640, and afterwards the folder holds only out.txt, so no working
    // file is left.
    ASSERT_TRUE(WriteAndCommit(path, "new", &error));
    EXPECT_EQ(ReadWholeFile(path), "new");
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"out.txt"}));
}

TEST_F(OutputFileTest, SymbolicLinkIsFollowed) {
    const std::string target = folder_.Write("real.txt", "old");
    fs::create_directories(folder_.path() / "links");
    const fs::path link = folder_.path() / "links" / "link.txt";
    // The link is relative to its own folder, so following it must resolve from there. After
    // commit the link is still a link and the target holds the new bytes.
    fs::create_symlink("../real.txt", link);
    int error = 0;
    ASSERT_TRUE(WriteAndCommit(link.string(), "new", &error));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(target), "new");
}

TEST_F(OutputFileTest, AbandonedOutputLeavesTheOldFile) {
    const std::string path = folder_.Write("out.txt", "old");
    OutputFile out;
    ASSERT_TRUE(CreateOutputFile(out, path));
    // Three output blocks are written before abandoning, so data has gone out past the buffer. The
    // old file must still read "old", with nothing else in the folder.
    const std::string big(3 * kOutputBlock, 'n');
    EXPECT_TRUE(WriteOutput(out, big.data(), big.size()));
    AbandonOutputFile(out);
    EXPECT_EQ(ReadWholeFile(path), "old");
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"out.txt"}));
}

struct CreateFailure {
    const char* name;
    const char* path;  // relative to the temporary folder, or absolute
    int error;
};

TEST_F(OutputFileTest, FailuresAreToldWithTheirCause) {
    fs::create_directories(folder_.path() / "sub");
    // A folder gives EISDIR and a missing folder gives ENOENT. /dev/full accepts the open but
    // fails the write with ENOSPC.
    const CreateFailure cases[] = {
        {"folder", "sub", EISDIR},
        {"missing_folder", "nowhere/out.txt", ENOENT},
        {"full_device", "/dev/full", ENOSPC},
    };
    for (const CreateFailure& c : cases) {
        const std::string path =
            c.path[0] == '/' ? std::string(c.path) : (folder_.path() / c.path).string();
        int error = 0;
        EXPECT_FALSE(WriteAndCommit(path, "data", &error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
    // No case leaves anything in the folder besides "sub", and /dev/full is still a character
    // device, not replaced by a file.
    EXPECT_EQ(FolderEntries(), (std::vector<std::string>{"sub"}));
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

}  // namespace
