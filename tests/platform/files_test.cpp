// Windows-style paths mapped onto this machine: separators, the drive root, and names matched
// without regard to case when the exact name does not exist.
#include "platform/os/files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "temp_folder.h"

namespace {

// Each test gets a fresh temporary folder holding three files in mixed-case folders, and the drive
// root variable points at it, so every Windows path in these tests resolves under root_.
class FilesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The tests spell these folder and file names in other cases, so a result that comes back
        // in this spelling shows the lookup took the name found on disk.
        folder_.Write("tarvel/som/CVINIC.wav", "RIFF");
        // Five bytes of content, which the size and read test checks against.
        folder_.Write("Kelmar/codmat.amb", "12345");
        // The content does not matter; the case table checks that a Windows-1252 spelling of this
        // name in a path matches the UTF-8 name written here.
        folder_.Write("data/Convers\xC3\xA3o.txt", "");  // a UTF-8 name on disk
        // root_ is the exact prefix that every expected ResolvePath result starts with.
        root_ = folder_.path().string();
        ::setenv("KELMAR_DRIVE_ROOT", root_.c_str(), 1);
    }
    // Unsetting it keeps a stale root out of the tests that build no fixture of their own.
    void TearDown() override { ::unsetenv("KELMAR_DRIVE_ROOT"); }

    TempFolder folder_;
    std::string root_;
};

// One row of the resolution table: the test's name, the path as a Windows program would pass it,
// and the part expected after root_.
struct PathCase {
    const char* name;
    const char* windowsPath;
    const char* underRoot;  // the expected result, after the drive root
};

// In the missing-folder row, matching stops at the first component that does not exist, and every
// later component keeps the case it was written in; a new file in an existing folder likewise
// keeps its written name.
const PathCase kPathCases[] = {
    {"exact", "c:\\tarvel\\som\\CVINIC.wav", "/tarvel/som/CVINIC.wav"},
    {"every_component_in_other_case", "C:\\TARVEL\\SOM\\cvinic.WAV", "/tarvel/som/CVINIC.wav"},
    {"forward_slashes", "c:/kelmar/CODMAT.AMB", "/Kelmar/codmat.amb"},
    {"root_of_the_current_drive", "\\kelmar\\codmat.amb", "/Kelmar/codmat.amb"},
    {"new_file_in_existing_folder", "c:\\TARVEL\\novo.txt", "/tarvel/novo.txt"},
    {"missing_folder_kept_as_written", "c:\\TARVEL\\NOVA\\X.TXT", "/tarvel/NOVA/X.TXT"},
    {"folder_with_trailing_separator", "C:\\Tarvel\\Som\\", "/tarvel/som/"},
    {"windows_1252_name_matches_utf8_on_disk", "c:\\DATA\\CONVERS\xC3O.TXT",
     "/data/Convers\xC3\xA3o.txt"},
    {"repeated_separators", "c:\\\\tarvel\\\\som\\CVINIC.wav", "/tarvel/som/CVINIC.wav"},
};

class PathCaseTest : public FilesTest, public ::testing::WithParamInterface<PathCase> {};

// The whole string is compared, so a doubled separator, a lost trailing separator or a wrong case
// in any component fails the test.
TEST_P(PathCaseTest, ResolvesUnderTheDriveRoot) {
    const PathCase& c = GetParam();
    EXPECT_EQ(plat::ResolvePath(c.windowsPath), root_ + c.underRoot);
}

// Each instance is named after its row, so a failure reports, for example,
// Cases/PathCaseTest.exact.
INSTANTIATE_TEST_SUITE_P(Cases, PathCaseTest, ::testing::ValuesIn(kPathCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A path already under root_ keeps its absolute form and is not put under the root a second time;
// only the case of its components is matched.
TEST_F(FilesTest, PathsOfThisMachineKeepTheirRoot) {
    std::string exact = root_ + "/Kelmar/codmat.amb";
    EXPECT_EQ(plat::ResolvePath(exact), exact);
    EXPECT_EQ(plat::ResolvePath(root_ + "/KELMAR/CODMAT.AMB"), exact);
}

// With the variable unset, the drive letter maps to "/", and a folder that does not exist is kept
// as written.
TEST_F(FilesTest, DriveLetterWithoutRootSetIsTheMachineRoot) {
    ::unsetenv("KELMAR_DRIVE_ROOT");
    EXPECT_EQ(plat::ResolvePath("c:\\no_such_folder_here\\x"), "/no_such_folder_here/x");
}

// Each call resolves its Windows path first, so the differently cased spellings all reach the same
// five-byte file.
TEST_F(FilesTest, OpenExistsAndSizeGoThroughTheMapping) {
    EXPECT_TRUE(plat::FileExists("C:\\KELMAR\\CODMAT.AMB"));
    EXPECT_EQ(plat::FileSize("C:\\KELMAR\\CODMAT.AMB"), 5);
    std::FILE* f = plat::OpenFile("c:\\kelmar\\Codmat.Amb", "rb");
    ASSERT_NE(f, nullptr);
    // The buffer has room for eight bytes but only five come back, which shows the end of the
    // file; the zeros left over terminate text for EXPECT_STREQ.
    char text[8] = {};
    EXPECT_EQ(std::fread(text, 1, sizeof text, f), 5u);
    std::fclose(f);
    EXPECT_STREQ(text, "12345");
}

// A folder counts as no file for FileExists, and FileSize gives -1 for both the folder and the
// missing name; an empty path gives false and a null FILE*.
TEST_F(FilesTest, FoldersAndMissingFilesAreNotFiles) {
    EXPECT_FALSE(plat::FileExists("c:\\tarvel"));
    EXPECT_EQ(plat::FileSize("c:\\tarvel"), -1);
    EXPECT_FALSE(plat::FileExists("c:\\tarvel\\none.wav"));
    EXPECT_EQ(plat::FileSize("c:\\tarvel\\none.wav"), -1);
    EXPECT_FALSE(plat::FileExists(""));
    EXPECT_EQ(plat::OpenFile("", "rb"), nullptr);
}

// The folder part matches the existing lowercase folder, while the new file keeps its name as
// written.
TEST_F(FilesTest, WritingCreatesTheFileInTheMatchedFolder) {
    std::FILE* f = plat::OpenFile("C:\\TARVEL\\SAIDA.TXT", "wb");
    ASSERT_NE(f, nullptr);
    std::fputs("ok", f);
    std::fclose(f);
    EXPECT_EQ(ReadWholeFile(root_ + "/tarvel/SAIDA.TXT"), "ok");
}

// This test builds no fixture and sets and clears the variable itself; trailing separators in the
// value are dropped from the result.
TEST(FoldersTest, WindowsFolderFromTheEnvironmentOrDefault) {
    ::setenv("KELMAR_WINDIR", "/some/where//", 1);
    EXPECT_EQ(plat::WindowsFolder(), "/some/where");
    ::unsetenv("KELMAR_WINDIR");
    // Without it (and with no file of the user's, see test_main.cpp): the system's installation,
    // else the data the build put beside the programs (this test runs from build/tests, beside
    // build/share/kelmar).
    const char* share = std::getenv("KELMAR_SHARE_DIR");
    ASSERT_NE(share, nullptr);
    // The expectation depends on this machine: if the installed configuration file exists, the
    // system folder is chosen over the build's share folder.
    const bool installed = std::filesystem::exists("/etc/kelmar/KELMAR.INI");
    EXPECT_EQ(plat::WindowsFolder(), installed ? std::string("/etc/kelmar") : std::string(share));
}

// ProgramPath's last component must equal the test binary's name, so renaming the test target
// breaks this test.
TEST(FoldersTest, CurrentFolderAndProgramPath) {
    char cwd[4096];
    ASSERT_NE(::getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(plat::CurrentFolder(), std::string(cwd));
    std::string program = plat::ProgramPath();
    EXPECT_EQ(program.substr(program.rfind('/') + 1), "platform_files_test");
}

}  // namespace
