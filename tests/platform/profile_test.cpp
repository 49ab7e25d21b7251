// The profile reader: matching, blanks, quotes, comments, duplicates, defaults, cutting to the
// caller's capacity, and files that are missing or have very long lines.
#include "platform/os/profile.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace {

// One lookup: the file's content, the section, key and default to ask for, the capacity passed in,
// and the string expected back.
struct ProfileCase {
    const char* name;
    std::string ini;
    const char* section;
    const char* key;
    const char* defaultValue;
    std::size_t capacity;
    std::string expected;
};

// A line far longer than any capacity in the table, used both for cutting a value and for skipping
// a long line.
const std::string kLong(100000, 'x');

// The capacity includes the terminating NUL, so capacity 4 gives three characters and capacity 1
// gives none; a repeated key or a repeated section name in another case is ignored, even if only
// the repeat holds the key.
const ProfileCase kCases[] = {
    {"plain", "[VIDEO]\nFONTE=Arial\n", "VIDEO", "FONTE", "d", 80, "Arial"},
    {"case_of_section_and_key", "[Video]\nfonte=Arial\n", "VIDEO", "FONTE", "d", 80, "Arial"},
    {"blanks_around_equals_and_ends", "[A]\n  K  =  v a l  \n", "A", "K", "d", 80, "v a l"},
    {"tabs_are_blanks", "[A]\n\tK\t=\tv\t\n", "A", "K", "d", 80, "v"},
    {"double_quotes_removed", "[A]\nK=\"  x  \"\n", "A", "K", "d", 80, "  x  "},
    {"single_quotes_removed", "[A]\nK='x'\n", "A", "K", "d", 80, "x"},
    {"mismatched_quotes_kept", "[A]\nK=\"x'\n", "A", "K", "d", 80, "\"x'"},
    {"lone_quote_kept", "[A]\nK=\"\n", "A", "K", "d", 80, "\""},
    {"inner_quotes_kept", "[A]\nK=a\"b\"\n", "A", "K", "d", 80, "a\"b\""},
    {"comment_line_skipped", "[A]\n;K=1\nK=2\n", "A", "K", "d", 80, "2"},
    {"indented_comment_skipped", "[A]\n  ;K=1\n", "A", "K", "d", 80, "d"},
    {"first_duplicate_key_wins", "[A]\nK=1\nK=2\n", "A", "K", "d", 80, "1"},
    {"first_duplicate_section_wins", "[A]\nX=1\n[a]\nK=2\n", "A", "K", "d", 80, "d"},
    {"later_section_does_not_leak", "[A]\nK=1\n[B]\nK=2\n", "B", "K", "d", 80, "2"},
    {"missing_key", "[A]\nK=1\n", "A", "J", "dflt", 80, "dflt"},
    {"missing_section", "[A]\nK=1\n", "B", "K", "dflt", 80, "dflt"},
    {"present_but_empty_is_empty", "[A]\nK=\n", "A", "K", "dflt", 80, ""},
    {"present_but_blank_is_empty", "[A]\nK =   \n", "A", "K", "dflt", 80, ""},
    {"value_cut_to_capacity", "[A]\nK=abcdef\n", "A", "K", "d", 4, "abc"},
    {"default_cut_to_capacity", "[A]\n", "A", "K", "xyz", 3, "xy"},
    {"capacity_one_gives_empty", "[A]\nK=abc\n", "A", "K", "d", 1, ""},
    {"null_default_is_empty", "[A]\n", "A", "K", nullptr, 80, ""},
    {"keys_before_any_section", "K=1\n[A]\n", "A", "K", "d", 80, "d"},
    {"line_without_equals_ignored", "[A]\nK\nK=3\n", "A", "K", "d", 80, "3"},
    {"crlf_line_ends", "[A]\r\nK=1\r\n", "A", "K", "d", 80, "1"},
    {"last_line_without_line_end", "[A]\nK=last", "A", "K", "d", 80, "last"},
    {"equals_sign_inside_value", "[A]\nK=a=b\n", "A", "K", "d", 80, "a=b"},
    {"blanks_inside_brackets", "[ A ]\nK=1\n", "A", "K", "d", 80, "1"},
    {"byte_order_mark", "\xEF\xBB\xBF[A]\nK=1\n", "A", "K", "d", 80, "1"},
    {"accented_names_fold", "[SE\xC7\xC3O]\nK=1\n", "se\xE7\xE3o", "K", "d", 80, "1"},
    {"long_value_cut", "[A]\nK=" + kLong + "\n", "A", "K", "d", 80, std::string(79, 'x')},
    {"long_line_before_the_key", "[A]\n" + kLong + "\nK=ok\n", "A", "K", "d", 80, "ok"},
    {"long_value_whole", "[A]\nK=" + kLong + "\n", "A", "K", "d", kLong.size() + 1, kLong},
    {"nul_byte_in_other_line", std::string("[A]\nX=a\0b\nK=ok\n", 15), "A", "K", "d", 80, "ok"},
};

class ProfileCaseTest : public ::testing::TestWithParam<ProfileCase> {};

// The answer is terminated, its length is returned, and nothing past the capacity is written.
TEST_P(ProfileCaseTest, ReadsAsThePlatformDoes) {
    const ProfileCase& c = GetParam();
    TempFolder folder;
    folder.Write("TEST.INI", c.ini);
    ::setenv("KELMAR_WINDIR", folder.path().c_str(), 1);

    // Four spare bytes filled with '#' sit past the capacity, to catch any write beyond it.
    std::vector<char> buffer(c.capacity + 4, '#');
    std::size_t n = plat::GetProfileString(c.section, c.key, c.defaultValue, buffer.data(),
                                           c.capacity, "TEST.INI");
    // The return value is the number of characters written, without the NUL.
    EXPECT_EQ(n, c.expected.size());
    EXPECT_EQ(std::string(buffer.data(), n), c.expected);
    EXPECT_EQ(buffer[n], '\0');
    // Every byte from the capacity onward must still be '#'.
    for (std::size_t i = c.capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#');

    // This call spells the file name in lowercase, so the file name is matched regardless of case
    // as well; for a null default it passes "".
    std::string asString = plat::GetProfileString(
        c.section, c.key, c.defaultValue ? c.defaultValue : "", c.capacity, "test.ini");
    EXPECT_EQ(asString, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileCaseTest, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(ProfileTest, MissingFileGivesTheDefault) {
    TempFolder folder;
    ::setenv("KELMAR_WINDIR", folder.path().c_str(), 1);
    char out[16];
    // With no file, the default is copied and its length, 4, is returned.
    EXPECT_EQ(plat::GetProfileString("A", "K", "dflt", out, sizeof out, "NONE.INI"), 4u);
    EXPECT_STREQ(out, "dflt");
}

TEST(ProfileTest, CapacityZeroWritesNothing) {
    TempFolder folder;
    folder.Write("TEST.INI", "[A]\nK=abc\n");
    ::setenv("KELMAR_WINDIR", folder.path().c_str(), 1);
    char out[2] = {'#', '#'};
    // With capacity zero nothing is written, not even a NUL, and the call returns 0.
    EXPECT_EQ(plat::GetProfileString("A", "K", "d", out, 0, "TEST.INI"), 0u);
    EXPECT_EQ(out[0], '#');
    // The string form with capacity zero gives an empty string.
    EXPECT_EQ(plat::GetProfileString("A", "K", "d", 0, "TEST.INI"), "");
}

// A bare name is looked for in the Windows folder only; a name with a folder is taken as it is,
// Windows separators included.
TEST(ProfileTest, BareNameMeansTheWindowsFolder) {
    TempFolder folder;
    folder.Write("win/KELMAR.INI", "[A]\nK=windows\n");
    folder.Write("other/KELMAR.INI", "[A]\nK=other\n");
    ::setenv("KELMAR_WINDIR", (folder.path() / "win").c_str(), 1);
    char out[16];
    plat::GetProfileString("A", "K", "d", out, sizeof out, "KELMAR.INI");
    EXPECT_STREQ(out, "windows");
    // A Unix folder with Windows separators appended and a lowercase file name must still find
    // other/KELMAR.INI.
    std::string windowsStyle = folder.path().string() + "\\other\\kelmar.ini";
    plat::GetProfileString("A", "K", "d", out, sizeof out, windowsStyle.c_str());
    EXPECT_STREQ(out, "other");
}

// The same lookups on one file written with each kind of line end: what the platform's reader
// answers for a file saved by a Windows editor (CR LF), a Unix one (LF) or an old Mac one (CR).
struct Lookup {
    // The same fields as ProfileCase, without the file's content, which is shared by every lookup.
    const char* section;
    const char* key;
    const char* defaultValue;
    std::size_t capacity;
    std::string expected;
};

// One file covers a comment before any section, quoted and padded values, an empty value, a
// commented-out key, a second section and a section name in another case.
const char kLineEndFile[] =
    "; comentario\n"
    "[section1]\n"
    "name1=val1\n"
    "name2=\"val2\"\n"
    "  name3  =  val3  \n"
    "name4=\n"
    ";name5=escondido\n"
    "[section2]\n"
    "name1=outro\n"
    "[Section3]\n"
    "NAME1='aspas simples'\n";

// A default is trimmed like a value ("def   " gives "def", and all blanks give ""), while an empty
// section or key gives the default.
const Lookup kLineEndLookups[] = {
    {"section1", "name1", "def", 80, "val1"},
    {"SECTION1", "NAME1", "def", 80, "val1"},
    {"section1", "name2", "def", 80, "val2"},
    {"section1", "name3", "def", 80, "val3"},
    {"section1", "name4", "def", 80, ""},
    {"section1", "name5", "def", 80, "def"},
    {"section1", "name9", "def", 80, "def"},
    {"section1", "name9", "def   ", 80, "def"},
    {"section1", "name9", "d e f \t ", 80, "d e f"},
    {"section1", "name9", "   ", 80, ""},
    {"section1", "name9", "", 80, ""},
    {"section1", "name9", nullptr, 80, ""},
    {"section1", "", "def", 80, "def"},
    {"", "name1", "def", 80, "def"},
    {"section2", "name1", "def", 80, "outro"},
    {"section3", "name1", "def", 80, "aspas simples"},
    {"section9", "name1", "def", 80, "def"},
    {"section1", "name1", "def", 4, "val"},
    {"section1", "name1", "def", 5, "val1"},
    {"section1", "name2", "def", 3, "va"},
    {"section1", "name9", "default", 4, "def"},
};

// Every '\n' becomes the given line end; the text has no other line breaks.
std::string WithLineEnds(const std::string& text, const std::string& end) {
    std::string out;
    for (char c : text) out += c == '\n' ? end : std::string(1, c);
    return out;
}

TEST(ProfileTest, EveryKindOfLineEndReadsAlike) {
    TempFolder folder;
    ::setenv("KELMAR_WINDIR", folder.path().c_str(), 1);
    // One file name is rewritten for each of CR LF, LF and CR, and the same lookups are made every
    // time.
    for (const char* end : {"\r\n", "\n", "\r"}) {
        folder.Write("ENDS.INI", WithLineEnds(kLineEndFile, end));
        for (const Lookup& l : kLineEndLookups) {
            char out[96];
            std::memset(out, '#', sizeof out);
            std::size_t n = plat::GetProfileString(l.section, l.key, l.defaultValue, out,
                                                   l.capacity, "ENDS.INI");
            // The label does not tell LF from CR LF, only CR from the other two.
            std::string where = std::string(end == std::string("\r") ? "CR" : "LF/CRLF") + " [" +
                                l.section + "] " + l.key;
            EXPECT_EQ(std::string(out, n), l.expected) << where;
            EXPECT_EQ(out[n], '\0') << where;
        }
    }
}

// UTF-16 in either byte order, and UTF-8, each with its byte-order mark, as Notepad saves them:
// accented names and values come out as Windows-1252 bytes.
std::string Utf16(const std::u16string& text, bool bigEndian) {
    // After the byte-order mark, each UTF-16 unit becomes two bytes, high byte first for
    // big-endian and low byte first otherwise.
    std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (char16_t unit : text) {
        char hi = static_cast<char>(unit >> 8), lo = static_cast<char>(unit & 0xFF);
        out += bigEndian ? std::string{hi, lo} : std::string{lo, hi};
    }
    return out;
}

// The same text is saved in three encodings, and each is looked up with names in single-byte form,
// in both cases.
TEST(ProfileTest, UnicodeFilesWithAByteOrderMarkAreRead) {
    const std::u16string text =
        u"[Se\u00E7\u00E3o]\r\nDIRDIFONES=C:\\voz\\cora\u00E7\u00E3o\r\n"
        u"EURO=\u20AC \u4E2D\r\n";
    const std::string utf8 =
        "\xEF\xBB\xBF[Se\xC3\xA7\xC3\xA3o]\nDIRDIFONES=C:\\voz\\cora\xC3\xA7"
        "\xC3\xA3o\nEURO=\xE2\x82\xAC \xE4\xB8\xAD\n";
    TempFolder folder;
    ::setenv("KELMAR_WINDIR", folder.path().c_str(), 1);
    const std::vector<std::pair<const char*, std::string>> files{
        {"UTF-16 LE", Utf16(text, false)}, {"UTF-16 BE", Utf16(text, true)}, {"UTF-8", utf8}};
    for (const auto& [name, content] : files) {
        folder.Write("UNI.INI", content);
        EXPECT_EQ(plat::GetProfileString("se\xE7\xE3o", "dirdifones", "", 80, "UNI.INI"),
                  "C:\\voz\\cora\xE7\xE3o")
            << name;
        // The euro sign has a Windows-1252 byte; the CJK character has none.
        std::string euro = plat::GetProfileString("SE\xC7\xC3O", "EURO", "", 80, "UNI.INI");
        // A character with no Windows-1252 byte comes out as '?'.
        EXPECT_EQ(euro, "\x80 ?") << name;
    }
}

// A null section, key or file name each make the call copy the default "d" and return 1.
TEST(ProfileTest, NullNamesGiveTheDefault) {
    char out[8];
    EXPECT_EQ(plat::GetProfileString(nullptr, "K", "d", out, sizeof out, "X.INI"), 1u);
    EXPECT_EQ(plat::GetProfileString("A", nullptr, "d", out, sizeof out, "X.INI"), 1u);
    EXPECT_EQ(plat::GetProfileString("A", "K", "d", out, sizeof out, nullptr), 1u);
    EXPECT_STREQ(out, "d");
}

}  // namespace

namespace {

// Bytes this process has read from files so far.
long long BytesRead() {
    // On Linux, the rchar line of /proc/self/io counts every byte this process has read; the loop
    // reads name and value pairs until it finds that line, and returns -1 if it is missing.
    std::ifstream io("/proc/self/io");
    std::string field;
    long long value = 0;
    while (io >> field >> value) {
        if (field == "rchar:") return value;
    }
    return -1;
}

// The many values read at start-up cost one reading of an unchanged file; a file past the
// limit is not read at all, gives the defaults, and is told once on standard error.
TEST(ProfileTest, ReadOnceAndRefusedPastItsLimit) {
    TempFolder folder;
    ::setenv("KELMAR_WINDIR", folder.path().c_str(), 1);
    std::string ini = "[A]\n";
    for (int i = 0; i < 20; ++i) ini += "K" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    // The padding brings the file to just under the limit: s bytes, plus 2, plus (limit - s - 10),
    // plus 1, gives limit - 7.
    ini += "; " + std::string(plat::kLargestProfile - ini.size() - 10, 'x') + "\n";
    const std::string path = folder.Write("TEST.INI", ini);
    // A file changed just now is read afresh each time: its time could hide the next change.
    const timespec longAgo[2] = {{1000000000, 0}, {1000000000, 0}};
    // Setting both file times far in the past makes the file count as unchanged, so it can be kept
    // after the first reading.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), longAgo, 0), 0);
    const long long before = BytesRead();
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(plat::GetProfileString("A", "K" + std::to_string(i), "", 64, "TEST.INI"),
                  std::to_string(i));
    }
    // Twenty lookups must read less than twice the file's size in all, which holds only if the
    // file is read about once, with some room for other reads.
    EXPECT_LT(BytesRead() - before, static_cast<long long>(2 * plat::kLargestProfile));

    // At 11 + kLargestProfile bytes, the file is past the limit.
    folder.Write("BIG.INI", "[A]\nK=big\n" + std::string(plat::kLargestProfile, ';'));
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(plat::GetProfileString("A", "K", "dflt", 64, "BIG.INI"), "dflt");
    // A second lookup of the refused file also gives the default.
    EXPECT_EQ(plat::GetProfileString("A", "K", "dflt", 64, "BIG.INI"), "dflt");
    const std::string said = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("BIG.INI is larger than"), std::string::npos) << said;
    // Searching for "larger" after its first match must fail, so the message was printed only
    // once.
    EXPECT_EQ(said.find("larger", said.find("larger") + 1), std::string::npos) << said;
}

}  // namespace
