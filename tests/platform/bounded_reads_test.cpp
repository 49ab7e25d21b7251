// Small files (the configuration, the key script, the speech module's options) are read only when
// they are regular files, and never past their limit: a device would be read without end, a FIFO
// would block the program at its start for ever. A file that cannot be read is named.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

#include "platform/os/files.h"
#include "platform/os/profile.h"
#include "speechd/module.h"
#include "temp_folder.h"
#include "tests/platform/servers.h"

namespace {

namespace fs = std::filesystem;

// A FIFO with no writer, and a device that never ends, made in the folder.
std::string MakeFifo(const TempFolder& folder, const std::string& name) {
    const std::string path = (folder.path() / name).string();
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
    return path;
}

std::string MakeDevice(const TempFolder& folder, const std::string& name) {
    const fs::path path = folder.path() / name;
    fs::create_symlink("/dev/zero", path);
    return path.string();
}

TEST(BoundedReads, OnlyRegularFilesWithinTheLimit) {
    TempFolder folder;
    struct Case {
        const char* name;
        std::string path;
        plat::SmallFileRead outcome;
        std::string bytes;
    };
    const Case cases[] = {
        {"regular", folder.Write("a.ini", "[A]\nK=1\n"), plat::SmallFileRead::Read, "[A]\nK=1\n"},
        {"at_the_limit", folder.Write("b.ini", std::string(16, 'x')), plat::SmallFileRead::Read,
         std::string(16, 'x')},
        {"past_the_limit", folder.Write("c.ini", std::string(17, 'x')),
         plat::SmallFileRead::TooLarge, ""},
        {"missing", (folder.path() / "none.ini").string(), plat::SmallFileRead::Missing, ""},
        {"fifo", MakeFifo(folder, "fifo.ini"), plat::SmallFileRead::NotRegular, ""},
        {"device", MakeDevice(folder, "zero.ini"), plat::SmallFileRead::NotRegular, ""},
        {"folder", folder.path().string(), plat::SmallFileRead::NotRegular, ""},
    };
    for (const Case& c : cases) {
        std::string bytes = "stale";
        EXPECT_EQ(plat::ReadSmallFile(c.path, 16, bytes), c.outcome) << c.name;
        EXPECT_EQ(bytes, c.bytes) << c.name;
    }
}

// KELMAR.INI that is a FIFO or a device: every value is its default at once, and standard error
// names the file and says why, once.
TEST(BoundedReads, ConfigurationThatIsNoRegularFileIsRefusedAndNamed) {
    TempFolder folder;
    for (const std::string& path : {MakeFifo(folder, "FIFO.INI"), MakeDevice(folder, "DEV.INI")}) {
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(plat::GetProfileString("A", "K", "dflt", 64, path), "dflt");
        EXPECT_EQ(plat::GetProfileString("A", "K", "dflt", 64, path), "dflt");
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_NE(said.find(path + " is not a regular file"), std::string::npos) << said;
        EXPECT_EQ(said.find("regular", said.find("regular") + 1), std::string::npos) << said;
    }
}

// Runs `check` in a child process without root's right to read anything, and gives its status.
int AsAnotherUser(const std::function<bool()>& check) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(3);
        ::_exit(check() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 2;
}

// The user's own KELMAR.INI that cannot be read is chosen as the configuration (it is there)
// but gives only defaults: the message names it, so that the user is not left with a later,
// unrelated failure.
TEST(BoundedReads, UnreadableConfigurationIsNamed) {
    TempFolder folder;
    fs::permissions(folder.path(), fs::perms(0755));
    const std::string ini = folder.Write("cfg/kelmar/KELMAR.INI", "[A]\nK=1\n");
    fs::permissions(folder.path() / "cfg", fs::perms(0755));
    fs::permissions(folder.path() / "cfg" / "kelmar", fs::perms(0755));
    fs::permissions(ini, fs::perms(0000));
    // Made here, where the other user may write it but not make it.
    const std::string said = folder.Write("said.txt", "");
    fs::permissions(said, fs::perms(0666));
    const int status = AsAnotherUser([&] {
        ::unsetenv("KELMAR_WINDIR");
        ::setenv("XDG_CONFIG_HOME", (folder.path() / "cfg").c_str(), 1);
        const int out = ::open(said.c_str(), O_WRONLY | O_TRUNC);
        if (out < 0 || ::dup2(out, STDERR_FILENO) < 0) return false;
        const bool fellBack = plat::GetProfileString("A", "K", "dflt", 64, "KELMAR.INI") == "dflt";
        std::fflush(stderr);
        return fellBack;
    });
    EXPECT_EQ(status, 0);
    const std::string text = ReadWholeFile(said);
    EXPECT_NE(text.find(ini + " cannot be read (Permission denied)"), std::string::npos) << text;
}

TEST(BoundedReads, ModuleOptionsThatAreNoRegularFileAreRefused) {
    TempFolder folder;
    spd::ModuleOptions options;
    EXPECT_FALSE(spd::ReadModuleOptions(MakeFifo(folder, "fifo.conf"), options));
    EXPECT_FALSE(spd::ReadModuleOptions(MakeDevice(folder, "zero.conf"), options));
    const std::string conf = folder.Write("ok.conf", "KelmarConfigFolder \"/x/y\"\n");
    EXPECT_TRUE(spd::ReadModuleOptions(conf, options));
    EXPECT_EQ(options.configFolder, "/x/y");
}

// A key script that is a FIFO: the program starts, says why it has no keys, and ends.
TEST(BoundedReads, KeyScriptThatIsAFifoIsRefused) {
    TempFolder folder;
    const std::string fifo = MakeFifo(folder, "keys.txt");
    const char* bin = std::getenv("KELMAR_BIN_DIR");
    ASSERT_NE(bin, nullptr);
    const std::string errors = (folder.path() / "errors.txt").string();
    const std::string command = "cd " + servers::Quote(folder.path().string()) +
                                " && KELMAR_BACKEND=headless KELMAR_KEYS=" + servers::Quote(fifo) +
                                " timeout 120 " +
                                servers::Quote(std::string(bin) + "/kelmar-demo") +
                                " >/dev/null 2>" + servers::Quote(errors) + "; echo $?";
    const std::string status = servers::Output(command);
    EXPECT_NE(status, "124\n") << "the program waited on the FIFO";
    EXPECT_NE(ReadWholeFile(errors).find("key script " + fifo + " is not a regular file"),
              std::string::npos)
        << ReadWholeFile(errors);
}

}  // namespace
