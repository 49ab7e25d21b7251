// Writing one value of a profile: the value lands where the reader will find it, and every other
// byte of the file stays.
#include "platform/os/profile_write.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/profile.h"

namespace {

namespace fs = std::filesystem;

// The "after" text is the whole expected file, so every byte around the edit is compared as well.
struct WriteCase {
    const char* name;
    std::string before;
    std::string after;  // with [FALA] ECO=PALAVRAS set
};

// When a case fails, GoogleTest prints only its name instead of raw bytes such as the UTF-8 mark
// and CR.
void PrintTo(const WriteCase& c, std::ostream* out) {
    *out << c.name;
}

// A key found in a section is rewritten as "ECO=PALAVRAS", dropping the old spacing and case,
// while the section line stays as it was. A new key goes after the section's last value, before
// any blank lines. A new section is appended after a blank line, using the line end the file
// already uses.
const WriteCase kWriteCases[] = {
    {"key_replaced_in_place", "[A]\nX=1\n[FALA]\nECO=NENHUM\nZ=2\n",
     "[A]\nX=1\n[FALA]\nECO=PALAVRAS\nZ=2\n"},
    {"key_added_after_the_last_value", "[FALA]\nZ=2\n\n[B]\nECO=1\n",
     "[FALA]\nZ=2\nECO=PALAVRAS\n\n[B]\nECO=1\n"},
    {"section_added_at_the_end", "[A]\nX=1\n", "[A]\nX=1\n\n[FALA]\nECO=PALAVRAS\n"},
    {"empty_file", "", "[FALA]\nECO=PALAVRAS\n"},
    {"line_ends_of_the_file_kept", "[A]\r\nX=1\r\n",
     "[A]\r\nX=1\r\n\r\n[FALA]\r\nECO=PALAVRAS\r\n"},
    {"names_matched_without_case", "[fala]\n eco = x \n", "[fala]\nECO=PALAVRAS\n"},
    {"remark_is_no_key", "[FALA]\n;ECO=x\n", "[FALA]\n;ECO=x\nECO=PALAVRAS\n"},
    {"first_section_of_the_name_only", "[FALA]\nA=1\n[FALA]\nECO=x\n",
     "[FALA]\nA=1\nECO=PALAVRAS\n[FALA]\nECO=x\n"},
    {"last_line_without_its_end", "[FALA]\nA=1", "[FALA]\nA=1\nECO=PALAVRAS\n"},
    {"utf8_mark_kept_before_the_section", "\xEF\xBB\xBF[FALA]\nECO=x\n",
     "\xEF\xBB\xBF[FALA]\nECO=PALAVRAS\n"},
    // The reader takes one mark; a second is the first line's text, not another mark.
    {"second_utf8_mark_is_text", "\xEF\xBB\xBF\xEF\xBB\xBF",
     "\xEF\xBB\xBF\xEF\xBB\xBF\n\n[FALA]\nECO=PALAVRAS\n"},
};

class ProfileWriteCases : public ::testing::TestWithParam<WriteCase> {};

// The text-only transform is checked without touching a file.
TEST_P(ProfileWriteCases, TextAfterWriting) {
    EXPECT_EQ(plat::ProfileTextWithValue(GetParam().before, "FALA", "ECO", "PALAVRAS"),
              GetParam().after);
}

INSTANTIATE_TEST_SUITE_P(Cases, ProfileWriteCases, ::testing::ValuesIn(kWriteCases),
                         [](const auto& info) { return std::string(info.param.name); });

class ProfileWriteFile : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("profile_write_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        file_ = (folder_ / "KELMAR.INI").string();
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The file is read in binary mode so CR bytes and marks are compared exactly.
    std::string Contents() const {
        std::ifstream in(file_, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    fs::path folder_;
    std::string file_;
};

TEST_F(ProfileWriteFile, MissingFileIsMadeAndReadBack) {
    std::string error;
    ASSERT_TRUE(plat::WriteProfileString("FALA", "PONTUACAO", "ALGUMA", file_, error)) << error;
    ASSERT_TRUE(plat::WriteProfileString("FALA", "ECO", "AMBOS", file_, error)) << error;
    EXPECT_EQ(plat::GetProfileString("FALA", "PONTUACAO", "", 80, file_), "ALGUMA");
    EXPECT_EQ(plat::GetProfileString("fala", "eco", "", 80, file_), "AMBOS");
    // Two writes in a row, first making the file and then editing it, leave no ".novo" file
    // behind.
    EXPECT_FALSE(fs::exists(file_ + ".novo"));
}

// A file marked as UTF-8 is read as UTF-8, so what is written there must be UTF-8 too.
TEST_F(ProfileWriteFile, AccentedValueInUtf8FileIsReadBack) {
    std::ofstream(file_, std::ios::binary) << "\xEF\xBB\xBF[A]\nX=a\xC3\xA7\n";
    std::string error;
    ASSERT_TRUE(plat::WriteProfileString("FALA", "VOZ", "Ant\xF4nio", file_, error)) << error;
    // The value goes in as a single byte and comes back as that byte, just as the file's own UTF-8
    // "\xC3\xA7" reads back as "\xE7".
    EXPECT_EQ(plat::GetProfileString("FALA", "VOZ", "", 80, file_), "Ant\xF4nio");
    EXPECT_EQ(plat::GetProfileString("A", "X", "", 80, file_), "a\xE7");
}

TEST_F(ProfileWriteFile, Utf16FileIsRefusedAndLeftAsItWas) {
    // The length is given because the embedded NUL bytes would otherwise end the string early.
    const std::string utf16("\xFF\xFE[\0F\0]\0\n\0", 10);
    std::ofstream(file_, std::ios::binary) << utf16;
    std::string error;
    EXPECT_FALSE(plat::WriteProfileString("FALA", "ECO", "AMBOS", file_, error));
    EXPECT_NE(error.find("UTF-16"), std::string::npos) << error;
    EXPECT_EQ(Contents(), utf16);
}

TEST_F(ProfileWriteFile, UnwritableFolderFailsAndKeepsTheFile) {
    if (::geteuid() == 0) GTEST_SKIP() << "root writes anywhere";
    std::ofstream(file_, std::ios::binary) << "[FALA]\nECO=NENHUM\n";
    // The file stays writable and only the folder is locked, so the failure comes from the folder.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    std::string error;
    EXPECT_FALSE(plat::WriteProfileString("FALA", "ECO", "AMBOS", file_, error));
    // Permissions are restored before the check so that TearDown can remove the folder.
    fs::permissions(folder_, fs::perms::owner_all);
    EXPECT_EQ(Contents(), "[FALA]\nECO=NENHUM\n");
}

}  // namespace
