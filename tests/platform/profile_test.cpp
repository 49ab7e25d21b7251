// The profile reader: matching, blanks, quotes, comments, duplicates, defaults, cutting to the
// caller's capacity, and files that are missing or have very long lines.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "temp_folder.h"

namespace {

struct ProfileCase {
    const char* name;
    std::string ini;
    const char* section;
    const char* key;
    const char* defaultValue;
    std::size_t capacity;
    std::string expected;
};

const std::string kLong(100000, 'x');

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

    std::vector<char> buffer(c.capacity + 4, '#');
    std::size_t n = plat::GetProfileString(c.section, c.key, c.defaultValue, buffer.data(),
                                           c.capacity, "TEST.INI");
    EXPECT_EQ(n, c.expected.size());
    EXPECT_EQ(std::string(buffer.data(), n), c.expected);
    EXPECT_EQ(buffer[n], '\0');
    for (std::size_t i = c.capacity; i < buffer.size(); ++i) EXPECT_EQ(buffer[i], '#');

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
    EXPECT_EQ(plat::GetProfileString("A", "K", "dflt", out, sizeof out, "NONE.INI"), 4u);
    EXPECT_STREQ(out, "dflt");
}

TEST(ProfileTest, CapacityZeroWritesNothing) {
    TempFolder folder;
    folder.Write("TEST.INI", "[A]\nK=abc\n");
    ::setenv("KELMAR_WINDIR", folder.path().c_str(), 1);
    char out[2] = {'#', '#'};
    EXPECT_EQ(plat::GetProfileString("A", "K", "d", out, 0, "TEST.INI"), 0u);
    EXPECT_EQ(out[0], '#');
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
    std::string windowsStyle = folder.path().string() + "\\other\\kelmar.ini";
    plat::GetProfileString("A", "K", "d", out, sizeof out, windowsStyle.c_str());
    EXPECT_STREQ(out, "other");
}

TEST(ProfileTest, NullNamesGiveTheDefault) {
    char out[8];
    EXPECT_EQ(plat::GetProfileString(nullptr, "K", "d", out, sizeof out, "X.INI"), 1u);
    EXPECT_EQ(plat::GetProfileString("A", nullptr, "d", out, sizeof out, "X.INI"), 1u);
    EXPECT_EQ(plat::GetProfileString("A", "K", "d", out, sizeof out, nullptr), 1u);
    EXPECT_STREQ(out, "d");
}

}  // namespace
