// Saving a setting never loses one: programs saving at once keep each other's values, the file
// keeps its mode, a link is written where it points, nothing but the file is ever written, and
// what is not a regular file is refused without waiting on it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/config_folders.h"
#include "platform/os/files.h"
#include "platform/os/profile.h"
#include "platform/os/profile_write.h"
#include "speech/config.h"
#include "tests/config/config_files.h"

namespace {

namespace fs = std::filesystem;

using configtest::ReadAll;
using configtest::Write;

// A configuration of many lines, as the shipped one has: every one must survive every save.
std::string ManyLines() {
    std::string ini;
    for (int s = 0; s < 6; ++s) {
        ini += "[SECAO" + std::to_string(s) + "]\n";
        for (int k = 0; k < 14; ++k) ini += "CHAVE" + std::to_string(k) + "=valor\n";
    }
    return ini;
}

class ConfigSaveTest : public ::testing::Test {
protected:
    void SetUp() override {
        root_ = fs::temp_directory_path() / ("config_save_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "cfg");
        ini_ = root_ / "cfg" / "KELMAR.INI";
    }
    void TearDown() override {
        ::unsetenv("KELMAR_WINDIR");
        fs::remove_all(root_);
    }

    std::string Save(const std::string& key, const std::string& value) {
        std::string error;
        if (!plat::WriteProfileString("FALA", key, value, ini_.string(), error)) return error;
        return "";
    }

    fs::path root_;
    fs::path ini_;
};

// Six processes, as six programs would, each save ten values of their own at the same moment,
// through the whole path a key press takes; every round, every value of every process and
// every line that was there are found.
TEST_F(ConfigSaveTest, SixProgramsSavingAtOnceKeepEveryValue) {
    ::setenv("KELMAR_WINDIR", (root_ / "cfg").c_str(), 1);
    Write(ini_, ManyLines());
    constexpr int kPrograms = 6, kValues = 10, kRounds = 5;
    for (int round = 0; round < kRounds; ++round) {
        std::vector<pid_t> programs;
        for (int p = 0; p < kPrograms; ++p) {
            const pid_t pid = ::fork();
            ASSERT_GE(pid, 0);
            if (pid == 0) {
                bool all = true;
                for (int v = 0; v < kValues; ++v) {
                    const std::string key = "P" + std::to_string(p) + "V" + std::to_string(v);
                    all = WriteConfigValue("SALVOS", key, std::to_string(round)) && all;
                }
                ::_exit(all ? 0 : 1);
            }
            programs.push_back(pid);
        }
        for (const pid_t pid : programs) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, 0), pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "round " << round;
        }
        const std::string file = ini_.string();
        for (int p = 0; p < kPrograms; ++p) {
            for (int v = 0; v < kValues; ++v) {
                const std::string key = "P" + std::to_string(p) + "V" + std::to_string(v);
                EXPECT_EQ(plat::GetProfileString("SALVOS", key, "lost", 16, file),
                          std::to_string(round))
                    << key << " in round " << round;
            }
        }
        EXPECT_EQ(plat::GetProfileString("SECAO5", "CHAVE13", "lost", 16, file), "valor");
        EXPECT_EQ(ReadAll(ini_).substr(0, ManyLines().size()), ManyLines());
    }
}

TEST_F(ConfigSaveTest, FileKeepsItsMode) {
    for (const fs::perms mode : {fs::perms(0600), fs::perms(0640), fs::perms(0664)}) {
        Write(ini_, "[FALA]\nECO=NENHUM\n");
        fs::permissions(ini_, mode);
        EXPECT_EQ(Save("ECO", "AMBOS"), "");
        EXPECT_EQ(fs::status(ini_).permissions(), mode) << std::oct << int(mode);
        EXPECT_EQ(ReadAll(ini_), "[FALA]\nECO=AMBOS\n");
    }
}

// A KELMAR.INI kept elsewhere and linked in (a dotfiles folder) is saved where it lives, and the
// link stays a link; so does a chain of links.
TEST_F(ConfigSaveTest, LinkIsWrittenWhereItPoints) {
    const fs::path kept = root_ / "dotfiles" / "kelmar.ini";
    Write(kept, "[FALA]\nECO=NENHUM\n");
    fs::create_symlink("../dotfiles/kelmar.ini", root_ / "cfg" / "middle.ini");
    fs::create_symlink("middle.ini", ini_);
    EXPECT_EQ(Save("ECO", "AMBOS"), "");
    EXPECT_TRUE(fs::is_symlink(ini_));
    EXPECT_TRUE(fs::is_symlink(root_ / "cfg" / "middle.ini"));
    EXPECT_EQ(ReadAll(kept), "[FALA]\nECO=AMBOS\n");
}

// The user's own file, not made yet, linked from a folder of dotfiles: the copy of the file in
// use is made where the link points, with the value saved in it.
TEST_F(ConfigSaveTest, OwnFileMadeWhereItsLinkPoints) {
    ::unsetenv("KELMAR_WINDIR");
    const std::string xdg = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    ::setenv("XDG_CONFIG_HOME", (root_ / "xdg").c_str(), 1);
    fs::create_directories(root_ / "xdg" / "kelmar");
    fs::create_directories(root_ / "dotfiles");
    fs::create_symlink(root_ / "dotfiles" / "kelmar.ini", root_ / "xdg" / "kelmar" / "KELMAR.INI");
    const std::string inUse = ReadAll(fs::path(plat::WindowsFolder()) / "KELMAR.INI");
    ASSERT_FALSE(inUse.empty());
    EXPECT_TRUE(WriteConfigValue("TRADUTOR", "VELOCIDADE", "4"));
    EXPECT_TRUE(fs::is_symlink(root_ / "xdg" / "kelmar" / "KELMAR.INI"));
    EXPECT_EQ(ReadAll(root_ / "dotfiles" / "kelmar.ini"),
              plat::ProfileTextWithValue(inUse, "TRADUTOR", "VELOCIDADE", "4"));
    ::setenv("XDG_CONFIG_HOME", xdg.c_str(), 1);
}

// Links planted at the names a save could use beside the file never lead it to write another
// file; the save itself succeeds and leaves the plants alone.
TEST_F(ConfigSaveTest, LinksPlantedBesideTheFileAreNeverFollowed) {
    const fs::path victim = root_ / "victim";
    Write(victim, "precious\n");
    Write(ini_, "[FALA]\nECO=NENHUM\n");
    const std::vector<std::string> planted = {
        "KELMAR.INI.novo",  "KELMAR.INI.tmp",  "KELMAR.INI.lock",  "KELMAR.INI~",
        ".KELMAR.INI.novo", ".KELMAR.INI.swp", "KELMAR.INI.XXXXXX"};
    for (const std::string& name : planted) fs::create_symlink(victim, root_ / "cfg" / name);
    EXPECT_EQ(Save("ECO", "AMBOS"), "");
    EXPECT_EQ(ReadAll(ini_), "[FALA]\nECO=AMBOS\n");
    EXPECT_EQ(ReadAll(victim), "precious\n");
    for (const std::string& name : planted) EXPECT_TRUE(fs::is_symlink(root_ / "cfg" / name));
    std::size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(root_ / "cfg")) ++entries;
    EXPECT_EQ(entries, planted.size() + 1) << "a temporary was left behind";
}

// A FIFO would block the save for ever and a device would be read without end: both are
// refused at once, named in the reason, and left as they were.
TEST_F(ConfigSaveTest, FifoAndDeviceAreRefused) {
    ASSERT_EQ(::mkfifo(ini_.c_str(), 0600), 0);
    std::string said = Save("ECO", "AMBOS");
    EXPECT_NE(said.find("KELMAR.INI: is not a regular file"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_fifo(ini_));
    fs::remove(ini_);
    fs::create_symlink("/dev/zero", ini_);
    said = Save("ECO", "AMBOS");
    EXPECT_NE(said.find("/dev/zero: is not a regular file"), std::string::npos) << said;
    EXPECT_TRUE(fs::is_symlink(ini_));
}

}  // namespace
