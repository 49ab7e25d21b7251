// Where the configuration is found, and a setting changed by key written to the user's own
// file: the four places present or not, the edit of one value, and the file that is written.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/config_folders.h"
#include "platform/os/files.h"
#include "platform/os/profile_write.h"
#include "speech/config.h"
#include "tests/config/config_files.h"

namespace {

namespace fs = std::filesystem;

using configtest::ReadAll;
using configtest::Write;

class ConfigPlacesTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("config_places_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override { fs::remove_all(root_); }

    fs::path root_;
};

enum class Named { kNo, kEmptyFolder, kWithFile };

// Which places are there: $KELMAR_WINDIR (not set, an empty folder, a folder with the file), the
// user's folder and the system's holding KELMAR.INI, the data beside the program.
struct PlacesCase {
    const char* name;
    Named named;
    bool user, system, beside;
    const char* chosen;    // the place chosen, or an absolute folder
    const char* writable;  // where a setting changed by key goes
};

const PlacesCase kPlacesCases[] = {
    {"all_four", Named::kWithFile, true, true, true, "named", "named"},
    {"named_even_without_a_file", Named::kEmptyFolder, true, true, true, "named", "named"},
    {"user_over_system_and_beside", Named::kNo, true, true, true, "user", "user"},
    {"system_over_beside", Named::kNo, false, true, true, "system", "user"},
    {"beside_alone", Named::kNo, false, false, true, "beside", "user"},
    {"user_over_beside", Named::kNo, true, false, true, "user", "user"},
    {"user_alone", Named::kNo, true, false, false, "user", "user"},
    {"none", Named::kNo, false, false, false, "/etc/kelmar", "user"},
};

class PlacesOrderTest : public ConfigPlacesTest,
                        public ::testing::WithParamInterface<PlacesCase> {};

TEST_P(PlacesOrderTest, TheFirstPlaceThatServesIsChosen) {
    const PlacesCase& c = GetParam();
    // The user's folder and the system's are there but count only when they hold the file.
    for (const char* folder : {"user", "system"}) fs::create_directories(root_ / folder);
    if (c.named != Named::kNo) fs::create_directories(root_ / "named");
    if (c.named == Named::kWithFile) Write(root_ / "named" / "KELMAR.INI", "[A]\n");
    if (c.user) Write(root_ / "user" / "KELMAR.INI", "[A]\n");
    if (c.system) Write(root_ / "system" / "KELMAR.INI", "[A]\n");
    if (c.beside) fs::create_directories(root_ / "beside");
    plat::ConfigPlaces places;
    if (c.named != Named::kNo) places.named = (root_ / "named").string();
    places.user = (root_ / "user").string();
    places.system = (root_ / "system").string();
    places.beside = (root_ / "beside").string();
    const std::string chosen = c.chosen[0] == '/' ? c.chosen : (root_ / c.chosen).string();
    EXPECT_EQ(plat::ChooseConfigFolder(places), chosen);
    EXPECT_EQ(plat::WritableConfigFolder(places), (root_ / c.writable).string());
}

INSTANTIATE_TEST_SUITE_P(Cases, PlacesOrderTest, ::testing::ValuesIn(kPlacesCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The environment gives the user's folder: $XDG_CONFIG_HOME when absolute, else ~/.config.
TEST_F(ConfigPlacesTest, UserFolderFollowsTheEnvironment) {
    const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
    const std::string xdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("HOME", "/home/ana", 1);
    ::setenv("XDG_CONFIG_HOME", "/srv/cfg/", 1);
    EXPECT_EQ(plat::CurrentConfigPlaces().user, "/srv/cfg/kelmar");
    ::setenv("XDG_CONFIG_HOME", "relative/cfg", 1);
    EXPECT_EQ(plat::CurrentConfigPlaces().user, "/home/ana/.config/kelmar");
    ::unsetenv("XDG_CONFIG_HOME");
    EXPECT_EQ(plat::CurrentConfigPlaces().user, "/home/ana/.config/kelmar");
    ::setenv("HOME", home.c_str(), 1);
    ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}

// A setting changed by key goes to the user's own file, made from the one read; the file read
// stays as it was. A folder named by KELMAR_WINDIR is the user's: the setting is written there.
TEST_F(ConfigPlacesTest, SavedSettingGoesToTheUsersOwnFile) {
    ::unsetenv("KELMAR_WINDIR");
    ::setenv("XDG_CONFIG_HOME", (root_ / "cfg").c_str(), 1);
    const fs::path read = fs::path(plat::WindowsFolder()) / "KELMAR.INI";
    ASSERT_TRUE(fs::exists(read)) << read;
    const std::string before = ReadAll(read);
    ASSERT_TRUE(WriteConfigValue("TRADUTOR", "VELOCIDADE", "4"));
    const fs::path own = root_ / "cfg" / "kelmar" / "KELMAR.INI";
    EXPECT_EQ(ReadAll(own), plat::ProfileTextWithValue(before, "TRADUTOR", "VELOCIDADE", "4"));
    EXPECT_EQ(ReadAll(read), before);
    EXPECT_EQ(plat::WindowsFolder(), (root_ / "cfg" / "kelmar").string());
    EXPECT_EQ(ReadConfigValue("TRADUTOR", "VELOCIDADE"), "4");

    ASSERT_TRUE(WriteConfigValue("TRADUTOR", "VELOCIDADE", "2"));
    EXPECT_EQ(ReadConfigValue("TRADUTOR", "VELOCIDADE"), "2");
    EXPECT_EQ(ReadAll(read), before);

    Write(root_ / "named" / "KELMAR.INI", "[TRADUTOR]\nVELOCIDADE=1\n");
    ::setenv("KELMAR_WINDIR", (root_ / "named").c_str(), 1);
    ASSERT_TRUE(WriteConfigValue("TRADUTOR", "VELOCIDADE", "5"));
    EXPECT_EQ(ReadAll(root_ / "named" / "KELMAR.INI"), "[TRADUTOR]\nVELOCIDADE=5\n");
    ::unsetenv("KELMAR_WINDIR");
}

}  // namespace
