// mutagraf against what a hostile or unlucky user gives it: a FIFO, unreadable and looping
// names, accented and overlong names, endless and huge inputs, signals in the middle of a
// conversion, and files that a rename would change (another user's, in a shared sticky folder,
// in a folder we may not write).
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "tests/mutagraf/program_fixture.h"

namespace {

using namespace mutagraftest;

constexpr uid_t kNobody = 65534;

// Runs the program as an unprivileged user when the tests run as root, so that permissions
// count.
std::string AsUser() {
    return ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups" : "";
}

class HostileTest : public ProgramTest {
protected:
    void SetUp() override {
        ProgramTest::SetUp();
        std::ofstream(Family() / "codmat.amb", std::ios::binary) << kTable;
        Write("in.txt", kInput);
    }

    // The folders the program writes in are open to the unprivileged user.
    void OpenFoldersToEveryone() {
        fs::permissions(folder_.path(), fs::perms::all);
        fs::permissions(work_, fs::perms::all);
    }

    std::set<std::string> Temporaries(const fs::path& folder) const {
        std::set<std::string> found;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string name = e.path().filename();
            if (name.find(".mutagraf-") != std::string::npos) found.insert(name);
        }
        return found;
    }
};

// A FIFO gives its bytes once: they are read from the one opening, not lost to a check.
TEST_F(HostileTest, FifoInputIsReadFromTheOneOpening) {
    ASSERT_EQ(::mkfifo(Work("in.fifo").c_str(), 0600), 0);
    const std::string writer = "(printf 'l`ab\\n' > '" + Work("in.fifo") + "') &";
    ASSERT_EQ(std::system(writer.c_str()), 0);
    const ProgramRun run = Run({"in.fifo", "out.txt", ""}, "", "timeout 180");
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(ReadWholeFile(Work("out.txt")), "lxb\r\n");
}

struct StopCase {
    const char* name;
    Names answers;
    const char* fileNamed;
    const char* cause;
    bool asUser;
};

// A file that is there but cannot be read is not "missing": the program says which file and
// why, and ends with a failure status; nothing is created.
TEST_F(HostileTest, UnreadableFilesAreToldWithTheirCause) {
    fs::create_symlink("loop.txt", Work("loop.txt"));
    Write("locked.txt", kInput);
    fs::permissions(Work("locked.txt"), fs::perms::none);
    OpenFoldersToEveryone();
    const StopCase cases[] = {
        {"input_loop", {"loop.txt"}, "loop.txt", "liga", false},
        {"table_loop", {"in.txt", "out.txt", "loop.txt"}, "loop.txt", "liga", false},
        {"input_unreadable", {"locked.txt"}, "locked.txt", "acesso negado", true},
        {"table_unreadable",
         {"in.txt", "out.txt", "locked.txt"},
         "locked.txt",
         "acesso negado",
         true},
    };
    for (const StopCase& c : cases) {
        const ProgramRun run = Run(c.answers, "", c.asUser ? AsUser() : "");
        EXPECT_EQ(run.status, 1) << c.name;
        ASSERT_FALSE(run.rows.empty()) << c.name;
        EXPECT_EQ(run.rows.back().rfind(
                      std::string("Erro no arquivo ") + c.fileNamed + ": " + c.cause, 0),
                  0u)
            << c.name << ": " << run.rows.back();
        EXPECT_NE(run.stderrText.find(std::string("mutagraf: ") + c.fileNamed + ": "),
                  std::string::npos)
            << c.name << ": " << run.stderrText;
        EXPECT_EQ(WorkFiles(), (std::set<std::string>{"in.txt", "locked.txt", "loop.txt"}))
            << c.name;
    }
}

// A name typed with control characters comes back on standard error with them shown, never
// sent: here a C1 control (U+009D, the start of an operating-system command to a terminal).
TEST_F(HostileTest, ControlsOfANameAreShownOnStandardError) {
    fs::create_symlink("a\xC2\x9D.txt", Work("a\xC2\x9D.txt"));
    const ProgramRun run = Run({"a\xC2\x9D.txt"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.stderrText.find("mutagraf: a\\u009D.txt: "), std::string::npos) << run.stderrText;
    EXPECT_EQ(run.stderrText.find("\xC2\x9D"), std::string::npos) << run.stderrText;
}

// An answer that fills the line editor may have lost its end: it is refused, not used cut.
TEST_F(HostileTest, OverlongNameIsRefusedNotCut) {
    const std::string name = std::string(281, 'n') + ".txt";
    const ProgramRun run = Run({"in.txt", name, ""});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.stderrText.find("File name too long"), std::string::npos) << run.stderrText;
    EXPECT_EQ(WorkFiles(), std::set<std::string>{"in.txt"});
}

// Typed names are Windows-1252 inside; on the disk a new file is named in UTF-8, and a file is
// found under either form.
TEST_F(HostileTest, AccentedNamesAreUtf8OnTheDisk) {
    Write("ent\xC3\xA3o.txt", "`a\n");  // UTF-8 on the disk
    Write("velho\xE9.txt", "`c1\n");    // an older file named in Windows-1252
    ProgramRun run = Run({"ent\xC3\xA3o.txt",
                          "sa\xC3\xAD"
                          "da.txt",
                          ""});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(ReadWholeFile(Work("sa\xC3\xAD"
                                 "da.txt")),
              "x\r\n");
    run = Run({"velho\xC3\xA9.txt",
               "sa\xC3\xAD"
               "da.txt",
               ""});
    EXPECT_EQ(run.status, 0) << run.stderrText;
    EXPECT_EQ(ReadWholeFile(Work("sa\xC3\xAD"
                                 "da.txt")),
              "1\r\n");
    EXPECT_EQ(WorkFiles(), (std::set<std::string>{"in.txt", "ent\xC3\xA3o.txt", "velho\xE9.txt",
                                                  "sa\xC3\xAD"
                                                  "da.txt"}));
}

struct HugeCase {
    const char* name;
    Names answers;
    int status;
    const char* lastRow;
};

// Endless and huge inputs are refused within a bounded address space, with a message, leaving
// nothing behind: an endless line, and a code far longer than any line of the editor.
TEST_F(HostileTest, EndlessAndHugeInputsAreRefusedInBoundedMemory) {
    Write("huge.amb", "`" + std::string(10 * 1024 * 1024, 'h') + " x\n`a y\n");
    const HugeCase cases[] = {
        {"endless_input", {"/dev/zero", "out.txt", ""}, 1, "Erro no arquivo /dev/zero: linha"},
        {"endless_table",
         {"in.txt", "out.txt", "/dev/zero"},
         1,
         "Erro no arquivo /dev/zero: linha"},
        {"huge_code", {"in.txt", "out.txt", "huge.amb"}, 0, "Convers"},
    };
    // The sanitizers reserve terabytes of shadow memory at start, which no address-space limit
    // lets through; there the program's own bound on a line is what stops it.
#if defined(__SANITIZE_ADDRESS__)
    const char* limit = "";
#else
    const char* limit = "prlimit --as=600000000";
#endif
    for (const HugeCase& c : cases) {
        fs::remove(Work("out.txt"));
        const ProgramRun run = Run(c.answers, "", limit);
        EXPECT_EQ(run.status, c.status) << c.name << ": " << run.stderrText;
        ASSERT_FALSE(run.rows.empty()) << c.name;
        EXPECT_EQ(run.rows.back().rfind(c.lastRow, 0), 0u) << c.name << ": " << run.rows.back();
        EXPECT_TRUE(Temporaries(work_).empty()) << c.name;
    }
    EXPECT_EQ(ReadWholeFile(Work("out.txt")), "lyb`c`q\r\n\x1b`z\r\nends`\r\n");
}

// A signal at any moment of a long conversion ends the program at once and leaves no temporary:
// the old output stays as it was, unless the conversion was already in place.
TEST_F(HostileTest, SignalsAtAnyMomentLeaveNoTemporary) {
    std::string big;
    while (big.size() < 40 * 1024 * 1024) big += "linha `a de texto e mais texto para ler\n";
    Write("in.txt", big);
    const std::size_t convertedSize = big.size();  // a CR added and a byte less on each line
    const int signals[] = {SIGTERM, SIGHUP, SIGINT};
    const int delaysMs[] = {0, 40, 80, 150, 250, 400, 700, 1000, 1500};
    int killedMidway = 0;
    for (std::size_t i = 0; i < std::size(delaysMs); ++i) {
        Write("out.txt", "old content");
        const std::string command = Command({"in.txt", "out.txt", ""});
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delaysMs[i]));
        const int signal = signals[i % 3];
        ::kill(pid, signal);
        int status = 0;
        ::waitpid(pid, &status, 0);
        const std::string out = ReadWholeFile(Work("out.txt"));
        EXPECT_TRUE(Temporaries(work_).empty()) << delaysMs[i] << " ms";
        // Killed before the result was in place, the old output is whole; after it (while the
        // closing words are said), the new one is.
        const bool whole = out == "old content" || out.size() == convertedSize;
        EXPECT_TRUE(whole) << delaysMs[i] << " ms: " << out.size() << " bytes";
        if (WIFSIGNALED(status)) {
            EXPECT_EQ(WTERMSIG(status), signal);
            const std::string heard = ReadWholeFile((folder_.path() / "audio.log").string());
            const bool converting = heard.find("CVARQCOD") != std::string::npos &&
                                    heard.find("CVFIM") == std::string::npos;
            killedMidway += converting && out == "old content" ? 1 : 0;
        } else {
            EXPECT_EQ(WEXITSTATUS(status), 0);
            EXPECT_EQ(out.size(), convertedSize) << delaysMs[i] << " ms";
        }
        EXPECT_EQ(WorkFiles(), (std::set<std::string>{"in.txt", "out.txt"}));
    }
    EXPECT_GT(killedMidway, 0);
}

// A temporary left by a run killed outright is removed by the next run that writes that output;
// one of a process still running is left alone.
TEST_F(HostileTest, StaleTemporariesAreRemoved) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string stale = ".out.txt.mutagraf-" + std::to_string(gone) + "-AbCdEf";
    const std::string alive = ".out.txt.mutagraf-" + std::to_string(::getpid()) + "-AbCdEf";
    Write(stale, "half");
    Write(alive, "half");
    const ProgramRun run = Run({"in.txt", "out.txt", ""});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadWholeFile(Work("out.txt")), kConverted);
    EXPECT_EQ(Temporaries(work_), std::set<std::string>{alive});
}

struct IdentityCase {
    const char* name;
    const char* folder;  // under the test's folder
    fs::perms folderMode;
    uid_t owner;
    bool asUser;
};

// Where a rename would change the file, it is written in place and keeps its owner, mode and
// links: another user's file we may write in a shared sticky folder, a writable file in a
// folder we may not write, and (as root) a file of another user.
TEST_F(HostileTest, ReplacedOutputKeepsItsIdentity) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to give files to other users";
    OpenFoldersToEveryone();
    const IdentityCase cases[] = {
        {"sticky_shared_folder", "shared", fs::perms::all | fs::perms::sticky_bit, 0, true},
        {"folder_not_writable", "closed", fs::perms(0755), 0, true},
        {"other_users_file_as_root", "mine", fs::perms(0755), kNobody, false},
    };
    for (const IdentityCase& c : cases) {
        const fs::path folder = folder_.path() / c.folder;
        fs::create_directories(folder);
        fs::permissions(folder, c.folderMode);
        const fs::path file = folder / "out.txt";
        std::ofstream(file) << "old content";
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
        fs::permissions(file, fs::perms(0666));
        fs::create_hard_link(file, folder / "link.txt");
        const ProgramRun run = Run({"in.txt", file.string(), ""}, "", c.asUser ? AsUser() : "");
        EXPECT_EQ(run.status, 0) << c.name << ": " << run.stderrText;
        EXPECT_EQ(run.rows.back(), "Conversão terminada") << c.name;
        EXPECT_EQ(ReadWholeFile(file.string()), kConverted) << c.name;
        struct stat info;
        ASSERT_EQ(::stat(file.c_str(), &info), 0);
        EXPECT_EQ(info.st_uid, c.owner) << c.name;
        EXPECT_EQ(info.st_mode & 07777, 0666u) << c.name;
        EXPECT_EQ(info.st_nlink, 2u) << c.name;
        EXPECT_TRUE(Temporaries(folder).empty()) << c.name;
        EXPECT_TRUE(Temporaries(fs::temp_directory_path()).empty()) << c.name;
    }
}

}  // namespace
