/*
 * Tests of reading and writing configuration values through ReadConfigValue and WriteConfigValue,
 * each run in fresh folders under a temporary root named with the process id. SetUp points
 * KELMAR_WINDIR at the root's "windows" folder, moves into its "start" folder and only then takes
 * the start folder, so the tests see both places before their first read. The parameterised cases
 * check how an "@" marker in a value is replaced by the PGMKELMAR folder of section [KELMAR], or
 * by the start folder. The number and switch tests need no folders and use plain TEST.
 */
#include "speech/config.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/os/process.h"

namespace {

namespace fs = std::filesystem;

// A Windows folder and a start folder of our own; the process starts in the start folder.
class ConfigTest : public ::testing::Test {
protected:
    // Both ConfigTest and ExpansionTest run this hook, but the function-local static makes
    // StartPlatform run only once per process.
    static void SetUpTestSuite() {
        static const bool started = [] {
            plat::StartPlatform();
            return true;
        }();
        (void)started;
    }

    // The order matters: the start folder is taken once and never follows later changes, so
    // TakeStartFolder must come after the move into "start". The previous folder is saved first so
    // that TearDown can return to it.
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("config_test_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "windows");
        fs::create_directories(root_ / "start");
        ::setenv("KELMAR_WINDIR", (root_ / "windows").c_str(), 1);
        previous_ = fs::current_path();
        fs::current_path(root_ / "start");
        TakeStartFolder();
    }

    // The test leaves the folder before removing it, so the process does not stay in a deleted
    // directory.
    void TearDown() override {
        fs::current_path(previous_);
        fs::remove_all(root_);
    }

    void WriteWindowsIni(const std::string& text) { Write(root_ / "windows" / "KELMAR.INI", text); }
    void WriteStartIni(const std::string& text) { Write(root_ / "start" / "KELMAR.INI", text); }

    // The file is written in binary mode so its bytes land exactly as given. It creates no
    // folders, so it relies on SetUp having made "windows" and "start".
    static void Write(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }

    fs::path root_;
    fs::path previous_;
};

// A value written is read back, and the rest of the file stays.
TEST_F(ConfigTest, WrittenValueIsReadBack) {
    WriteWindowsIni("[TRADUTOR]\nVELOCIDADE=2\n");
    ASSERT_TRUE(WriteConfigValue("FALA", "ECO", "AMBOS"));
    EXPECT_EQ(ReadConfigValue("FALA", "ECO"), "AMBOS");
    EXPECT_EQ(ReadConfigValue("TRADUTOR", "VELOCIDADE"), "2");
    // The write must not create a copy in the start folder.
    EXPECT_FALSE(fs::exists(root_ / "start" / "KELMAR.INI"));
}

TEST_F(ConfigTest, StartFolderIsTheCurrentFolderAtStart) {
    EXPECT_EQ(StartFolder(), (root_ / "start").string());
    fs::current_path(root_);
    EXPECT_EQ(StartFolder(), (root_ / "start").string()) << "taken once, never follows";
}

TEST_F(ConfigTest, RootFolderLosesItsSeparator) {
    // Only the separator at the end is dropped, and for "/" that leaves an empty start folder.
    fs::current_path("/");
    TakeStartFolder();
    EXPECT_EQ(StartFolder(), "");
}

TEST_F(ConfigTest, WindowsFolderCopyWinsOverStartFolderCopy) {
    WriteWindowsIni("[TRADUTOR]\nVELOCIDADE=2\n");
    WriteStartIni("[TRADUTOR]\nVELOCIDADE=4\nSAPI=sim\n");
    EXPECT_EQ(ReadConfigValue("TRADUTOR", "VELOCIDADE"), "2");
    // When the Windows folder has a file, the start folder copy is ignored as a whole, not merged
    // key by key.
    EXPECT_EQ(ReadConfigValue("TRADUTOR", "SAPI"), "") << "the start folder copy is not merged";
}

TEST_F(ConfigTest, StartFolderCopyServesWhenWindowsFolderHasNone) {
    WriteStartIni("[TRADUTOR]\nVELOCIDADE=4\n");
    EXPECT_EQ(ReadConfigValue("TRADUTOR", "VELOCIDADE"), "4");
    // Section and key names match regardless of case.
    EXPECT_EQ(ReadConfigValue("tradutor", "velocidade"), "4");
}

TEST_F(ConfigTest, NoFileAnywhereGivesEmptyValues) {
    EXPECT_EQ(ReadConfigValue("TRADUTOR", "VELOCIDADE"), "");
}

// The second read must see the rewritten file, so no value may be kept from an earlier read.
TEST_F(ConfigTest, ChangesOnDiskAreSeenByTheNextRead) {
    WriteWindowsIni("[MUTAGRAF]\nDIRMUTAGRAF=a\n");
    EXPECT_EQ(ReadConfigValue("MUTAGRAF", "DIRMUTAGRAF"), "a");
    WriteWindowsIni("[MUTAGRAF]\nDIRMUTAGRAF=b\n");
    EXPECT_EQ(ReadConfigValue("MUTAGRAF", "DIRMUTAGRAF"), "b");
}

// Values are paths and programs: a deep installation folder must come back whole.
TEST_F(ConfigTest, LongValuesAreNeverCut) {
    const std::string plain(300, 'v');
    const std::string marked = "@\\" + std::string(298, 'w');
    const std::string deep = "c:\\" + std::string(2000, 'p');
    WriteWindowsIni("[KELMAR]\nPGMKELMAR=d:\\k\n[X]\nPLAIN=" + plain + "\nMARKED=" + marked +
                    "\nDEEP=" + deep + "\n");
    EXPECT_EQ(ReadConfigValue("X", "PLAIN"), plain);
    // "@\\" followed by 298 letters expands to "d:\\k\\" followed by the same 298 letters.
    EXPECT_EQ(ReadConfigValue("X", "MARKED"), "d:\\k\\" + std::string(298, 'w'));
    EXPECT_EQ(ReadConfigValue("X", "DEEP"), deep);
}

struct ExpansionCase {
    const char* name;
    const char* family;  // the PGMKELMAR line, or nullptr for none
    const char* value;
    const char* expected;  // "$S" stands for the start folder
};

// A leading "@" is always replaced, for example "@" gives "d:\\k" and "@@" gives "d:\\k@".
// Elsewhere an "@" is replaced only when a backslash follows it. The inserted folder is not
// expanded again. A folder beginning with a backslash makes an "@" just before a marker count as
// one too, so "a@@\\x" gives "a\\k\\k\\x". A missing or empty PGMKELMAR, or one starting with "@",
// falls back to the start folder.
const ExpansionCase kExpansionCases[] = {
    {"no_separator_added", "PGMKELMAR=d:\\kelmar", "@som", "d:\\kelmarsom"},
    {"marker_with_backslash", "PGMKELMAR=d:\\kelmar", "@\\som", "d:\\kelmar\\som"},
    {"every_marker_replaced", "PGMKELMAR=d:\\k", "@\\a;@\\b", "d:\\k\\a;d:\\k\\b"},
    {"marker_inside", "PGMKELMAR=d:\\k", "c:\\a@\\b", "c:\\ad:\\k\\b"},
    {"leading_marker_twice", "PGMKELMAR=d:\\k", "@@\\x", "d:\\kd:\\k\\x"},
    {"at_sign_without_backslash_stays", "PGMKELMAR=d:\\k", "a@b", "a@b"},
    {"trailing_at_sign_stays", "PGMKELMAR=d:\\k", "x@", "x@"},
    {"lone_marker", "PGMKELMAR=d:\\k", "@", "d:\\k"},
    {"second_leading_at_sign_stays", "PGMKELMAR=d:\\k", "@@", "d:\\k@"},
    {"no_family_folder_uses_start_folder", nullptr, "@\\som\\", "$S\\som\\"},
    {"empty_family_folder_uses_start_folder", "PGMKELMAR=", "@\\som\\", "$S\\som\\"},
    {"family_folder_with_marker_uses_start_folder", "PGMKELMAR=@\\x", "@\\som\\", "$S\\som\\"},
    {"folder_starting_with_backslash_joins_a_run_of_markers", "PGMKELMAR=\\k", "a@@\\x",
     "a\\k\\k\\x"},
    {"folder_holding_a_marker_is_inserted_as_it_stands", "PGMKELMAR=c:\\p@\\q", "@\\s;@\\t",
     "c:\\p@\\q\\s;c:\\p@\\q\\t"},
    {"folder_ending_in_at_sign_is_inserted_as_it_stands", "PGMKELMAR=c:\\p@", "x@\\s",
     "xc:\\p@\\s"},
    {"value_without_marker", "PGMKELMAR=d:\\k", "c:\\tarvel\\som", "c:\\tarvel\\som"},
};

class ExpansionTest : public ConfigTest, public ::testing::WithParamInterface<ExpansionCase> {};

TEST_P(ExpansionTest, Value) {
    const ExpansionCase& c = GetParam();
    std::string ini = "[KELMAR]\n";
    if (c.family != nullptr) ini += std::string(c.family) + "\n";
    ini += "[T]\nK=" + std::string(c.value) + "\n";
    WriteWindowsIni(ini);
    std::string expected = c.expected;
    // The start folder comes from SetUp's temporary tree, so "$S" is resolved here at run time.
    if (expected.rfind("$S", 0) == 0) expected = StartFolder() + expected.substr(2);
    EXPECT_EQ(ReadConfigValue("T", "K"), expected);
}

// The case names become the test names, so each must be unique and use only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Cases, ExpansionTest, ::testing::ValuesIn(kExpansionCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The Windows folder has no file here, so the start folder copy supplies both PGMKELMAR and the
// marked value.
TEST_F(ConfigTest, FamilyFolderIsReadFromTheSameFileWithoutExpansion) {
    WriteStartIni("[KELMAR]\nPGMKELMAR=e:\\fam\n[T]\nK=@\\x\n");
    EXPECT_EQ(ReadConfigValue("T", "K"), "e:\\fam\\x");
    EXPECT_EQ(ReadConfigValue("KELMAR", "PGMKELMAR"), "e:\\fam");
}

// The value is checked even when the text is invalid: it holds what was parsed before parsing
// stopped.
struct NumberCase {
    const char* text;
    long value;
    bool valid;
};

TEST(ConfigInteger, Forms) {
    // Leading blanks are allowed but trailing ones are not. "$" or "0x" starts a hexadecimal
    // number. Parsing stops at the digit that would leave the 32-bit range, so "2147483648" keeps
    // 214748364 and is invalid.
    const NumberCase cases[] = {
        {"12", 12, true},
        {"  -7", -7, true},
        {"+5", 5, true},
        {"12x", 12, false},
        {"-12x", 12, false},
        {"", 0, false},
        {"-", 0, false},
        {"x", 0, false},
        {"$1F", 31, true},
        {"0x1f", 31, true},
        {"0X10", 16, true},
        {"-$10", -16, true},
        {"$", 0, false},
        {"$G", 0, false},
        {"0x", 0, false},
        {"12 ", 12, false},
        {"1.5", 1, false},
        {"007", 7, true},
        {"2147483647", 2147483647, true},
        {"-2147483648", -2147483648L, true},
        {"2147483648", 214748364, false},
        {"99999999999999999999", 999999999, false},
    };
    // The text is printed in quotes so that leading and trailing blanks show in a failure.
    for (const NumberCase& c : cases) {
        const ConfigNumber n = ConfigInteger(c.text);
        EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(n.valid, c.valid) << '"' << c.text << '"';
    }
}

// Hexadecimal prefixes are invalid here and give 0.
TEST(ConfigDecimal, NoHexadecimalForms) {
    const NumberCase cases[] = {
        {"15", 15, true},   {" -3", -3, true}, {"$10", 0, false},
        {"0x10", 0, false}, {"4 ", 4, false},
    };
    for (const NumberCase& c : cases) {
        const ConfigNumber n = ConfigDecimal(c.text);
        EXPECT_EQ(n.value, c.value) << '"' << c.text << '"';
        EXPECT_EQ(n.valid, c.valid) << '"' << c.text << '"';
    }
}

// Only an empty text or one whose first letter is n or N is off, so "0" counts as on.
TEST(ConfigSwitch, OnUnlessEmptyOrStartingWithN) {
    struct Case {
        const char* text;
        bool on;
    };
    for (const Case c : {Case{"SIM", true}, Case{"S", true}, Case{"sim", true}, Case{"1", true},
                         Case{"X", true}, Case{"NAO", false}, Case{"nao", false}, Case{"n", false},
                         Case{"", false}, Case{"0", true}}) {
        EXPECT_EQ(ConfigSwitch(c.text), c.on) << '"' << c.text << '"';
    }
}

}  // namespace
