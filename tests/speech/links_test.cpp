// Opening the word under the cursor, end to end: every program that OpenLink may start is the
// argument recorder under another name, so each start leaves a record of the program, its
// working folder and its argument vector.
#include "speech/links.h"

#include <sys/stat.h>

#include <chrono>
#include <thread>

#include "speech_fixture.h"

namespace speechtest {
namespace {

struct Started {
    std::string program;  // argv[0]
    std::string folder;
    std::vector<std::string> args;
    std::vector<std::string> streams;  // where stdin, stdout, stderr lead
    bool leader = false;
};

std::vector<Started> ReadRuns(const fs::path& log) {
    std::vector<Started> runs;
    Started run;
    for (const std::string& line : ReadLines(log)) {
        if (line.rfind("run ", 0) == 0) run = Started{line.substr(4), "", {}, {}, false};
        if (line.rfind("cwd ", 0) == 0) run.folder = line.substr(4);
        if (line.rfind("arg ", 0) == 0) run.args.push_back(line.substr(4));
        if (line.rfind("fd ", 0) == 0) run.streams.push_back(line.substr(5));
        if (line == "leader yes") run.leader = true;
        if (line == "end") runs.push_back(run);
    }
    return runs;
}

// The programs are started without waiting for them: the records come when they come.
std::vector<Started> WaitForRuns(const fs::path& log, std::size_t count) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    std::vector<Started> runs = ReadRuns(log);
    while (runs.size() < count && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        runs = ReadRuns(log);
    }
    return runs;
}

void CopyProgram(const fs::path& from, const fs::path& to) {
    fs::create_directories(to.parent_path());
    fs::copy_file(from, to, fs::copy_options::overwrite_existing);
    fs::permissions(to, fs::perms::owner_all);
}

class OpenLinkTest : public SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        root_ = TestFolder() /
                ("links_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(root_);
        fs::create_directories(bin());
        fs::create_directories(work());
        const fs::path recorder = KELMAR_ARG_RECORDER;
        for (const char* name : {"browser", "editor", "viewer", "xdg-open"})
            fs::create_symlink(recorder, bin() / name);
        CopyProgram(recorder, work() / "tool.exe");
        CopyProgram(recorder, root_ / "drive" / "bin" / "tool.exe");
        WriteBytes(work() / "notas.txt", {'o', 'i'});
        WriteBytes(work() / "documento.pdf", {'%'});
        WriteIni("[KELMAR]\nPROG.HTM=" + (bin() / "browser").string() +
                 "\nPROG.TXT=editor\nPROG.LEI=viewer\nPROG.ORG=viewer\n");

        savedPath_ = std::getenv("PATH") ? std::getenv("PATH") : "";
        ::setenv("PATH", (bin().string() + ":" + savedPath_).c_str(), 1);
        ::setenv("KELMAR_DRIVE_ROOT", (root_ / "drive").c_str(), 1);
        ::setenv("KELMAR_ARGS_LOG", runs().c_str(), 1);
        savedFolder_ = fs::current_path();
        fs::current_path(work());
    }

    void TearDown() override {
        fs::current_path(savedFolder_);
        ::setenv("PATH", savedPath_.c_str(), 1);
        ::unsetenv("KELMAR_DRIVE_ROOT");
        ::unsetenv("KELMAR_ARGS_LOG");
        fs::remove_all(root_);
        SpeechTest::TearDown();
    }

    fs::path bin() const { return root_ / "bin"; }
    fs::path work() const { return root_ / "work"; }
    fs::path runs() const { return root_ / "runs.log"; }

    // Opens each word in turn, each after the previous one's program has been heard from.
    std::vector<Started> OpenEach(const std::vector<std::string>& words) {
        for (std::size_t i = 0; i < words.size(); ++i) {
            OpenLink(words[i]);
            WaitForRuns(runs(), i + 1);
        }
        return ReadRuns(runs());
    }

    // The records after a pause long enough for a stray start to show up too.
    std::vector<Started> RunsAfterAWhile() const {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return ReadRuns(runs());
    }

    fs::path root_;
    std::string savedPath_;
    fs::path savedFolder_;
};

struct LinkCase {
    std::string word;
    std::string program;  // argv[0]; "@" stands for the test's folder
    std::vector<std::string> args;
};

TEST_F(OpenLinkTest, EachKindOfWordStartsItsProgram) {
    const std::string browser = (bin() / "browser").string();
    const std::string longAddress = "www." + std::string(300, 'a');
    const std::vector<LinkCase> cases{
        {"www.casa.com.br", browser, {"www.casa.com.br"}},
        {"http://exemplo.org/a?b=1&c=2", browser, {"http://exemplo.org/a?b=1&c=2"}},
        {"https://exemplo.org", browser, {"https://exemplo.org"}},
        // Not a web address in capitals: its extension is what follows the first full stop.
        {"HTTP://EXEMPLO.ORG", "viewer", {"HTTP://EXEMPLO.ORG"}},
        {"pagina.htm", browser, {"pagina.htm"}},
        {"notas.txt", "editor", {"notas.txt"}},
        {"leiame", "viewer", {"leiame"}},  // no full stop: the first three characters
        // A program file is the desktop opener's to open, never started as it is.
        {"tool.exe", "xdg-open", {"@/work/tool.exe"}},
        {"TOOL.EXE", "xdg-open", {"@/work/tool.exe"}},
        {"C:\\bin\\tool.exe", "xdg-open", {"@/drive/bin/tool.exe"}},
        {"\\bin\\tool.exe", "xdg-open", {"@/drive/bin/tool.exe"}},
        {"documento.pdf", "xdg-open", {"@/work/documento.pdf"}},
        {longAddress, browser, {longAddress.substr(0, 255)}},
    };
    std::vector<std::string> words;
    for (const LinkCase& c : cases) words.push_back(c.word);
    std::vector<Started> got = OpenEach(words);
    ASSERT_EQ(got.size(), cases.size());
    auto here = [&](std::string text) {
        if (!text.empty() && text[0] == '@') text = root_.string() + text.substr(1);
        return text;
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const LinkCase& c = cases[i];
        EXPECT_EQ(got[i].program, here(c.program)) << c.word;
        std::vector<std::string> args;
        for (const std::string& a : c.args) args.push_back(here(a));
        EXPECT_EQ(got[i].args, args) << c.word;
        EXPECT_EQ(got[i].folder, work().string()) << c.word;
        // Nothing started may read or write the console's terminal, or share its session.
        EXPECT_EQ(got[i].streams, (std::vector<std::string>{"/dev/null", "/dev/null", "/dev/null"}))
            << c.word;
        EXPECT_TRUE(got[i].leader) << c.word;
    }
    EXPECT_EQ(RunsAfterAWhile().size(), cases.size());
}

TEST_F(OpenLinkTest, ShellCharactersInAWordAreOnlyBytesOfOneArgument) {
    WriteBytes(work() / "a;touch INJ6 #.pdf", {'%'});
    const std::vector<std::string> words{
        "www.a;touch INJ1", "www.a`touch INJ2`",  "www.a$(touch INJ3)",     "www.a\"'|touch INJ4&",
        "x.txt;touch INJ5", "a;touch INJ6 #.pdf", "www.a${IFS}>INJ7<'\"\\",
    };
    std::vector<Started> got = OpenEach(words);
    ASSERT_EQ(got.size(), words.size());
    for (std::size_t i = 0; i < words.size(); ++i) {
        std::string expected = words[i];
        if (words[i].find(".pdf") != std::string::npos) expected = (work() / words[i]).string();
        EXPECT_EQ(got[i].args, std::vector<std::string>{expected}) << words[i];
    }
    EXPECT_EQ(RunsAfterAWhile().size(), words.size());
    for (const auto& entry : fs::directory_iterator(work()))
        EXPECT_EQ(entry.path().filename().string().rfind("INJ", 0), std::string::npos)
            << entry.path();
}

// A document that happens to carry the execute bit (as every file on a disk shared with
// Windows does) is still a document: it must not be run as commands.
TEST_F(OpenLinkTest, ExecutableDocumentIsOpenedNotRun) {
    const fs::path document = work() / "relatorio.doc";
    std::ofstream(document) << "touch INJ_DOC\n";
    fs::permissions(document, fs::perms::owner_all);
    std::vector<Started> got = OpenEach({"relatorio.doc"});
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].program, "xdg-open");
    EXPECT_EQ(got[0].args, std::vector<std::string>{document.string()});
    EXPECT_EQ(RunsAfterAWhile().size(), 1u);
    EXPECT_FALSE(fs::exists(work() / "INJ_DOC"));
}

// Only a configured program or the desktop's opener is ever started: a word naming a native
// program or a script (here or by its full path) is handed to the opener, which runs nothing by
// itself; a word that a configured program could take for an option reaches it as a path.
TEST_F(OpenLinkTest, NothingButConfiguredProgramsAndTheOpenerIsStarted) {
    const fs::path script = work() / "run.sh";
    std::ofstream(script) << "#!/bin/sh\ntouch INJ_SCRIPT\n";
    fs::permissions(script, fs::perms::owner_all);
    CopyProgram(KELMAR_ARG_RECORDER, work() / "runme");
    WriteBytes(work() / "-d.pdf", {'%'});
    const std::string native = (work() / "runme").string();
    const std::vector<LinkCase> cases{
        {"run.sh", "xdg-open", {"@/work/run.sh"}},
        {"runme", "xdg-open", {"@/work/runme"}},
        {native, "xdg-open", {native}},
        {"-e.txt", "editor", {"./-e.txt"}},
        {"+x.txt", "editor", {"./+x.txt"}},
        {"@args.txt", "editor", {"./@args.txt"}},
        {"a-b.txt", "editor", {"a-b.txt"}},
        {"-d.pdf", "xdg-open", {"@/work/-d.pdf"}},
    };
    std::vector<std::string> words;
    for (const LinkCase& c : cases) words.push_back(c.word);
    std::vector<Started> got = OpenEach(words);
    ASSERT_EQ(got.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        std::vector<std::string> args;
        for (std::string a : cases[i].args) {
            if (a[0] == '@' && a[1] == '/') a = root_.string() + a.substr(1);
            args.push_back(a);
        }
        EXPECT_EQ(got[i].program, cases[i].program) << cases[i].word;
        EXPECT_EQ(got[i].args, args) << cases[i].word;
    }
    EXPECT_EQ(RunsAfterAWhile().size(), cases.size());
    EXPECT_FALSE(fs::exists(work() / "INJ_SCRIPT"));
}

TEST_F(OpenLinkTest, WebAddressWithoutABrowserOpensNothing) {
    WriteIni("[KELMAR]\nPROG.TXT=editor\n");
    OpenLink("www.casa.com.br");
    OpenLink("documento.pdf");  // a start after it shows the first has had its time
    std::vector<Started> got = WaitForRuns(runs(), 1);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].program, "xdg-open");
    EXPECT_EQ(RunsAfterAWhile().size(), 1u);
}

// A typed word that names no file, link or configured program is never looked up as a command
// (F12 on "yes" must not start a program that writes forever): it starts nothing and beeps.
TEST_F(OpenLinkTest, WordThatNamesNothingStartsNoCommandAndBeeps) {
    WriteIni("[KELMAR]\n");
    for (const char* word : {"editor", "viewer", "browser", "inexistente.doc", "c:\\nada.doc"}) {
        fs::remove(log_);
        OpenLink(word);
        EXPECT_FALSE(Blocks().empty()) << word << ": no beep";
    }
    // A file of that name in the current folder is what the word names: it is opened.
    WriteBytes(work() / "editor", {'%'});
    fs::remove(log_);
    std::vector<Started> got = OpenEach({"editor"});
    EXPECT_TRUE(Blocks().empty());
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].program, "xdg-open");
    EXPECT_EQ(got[0].args, std::vector<std::string>{(work() / "editor").string()});
    // A link with a scheme of its own goes to the desktop's opener.
    OpenLink("mailto:ana@exemplo.org");
    got = WaitForRuns(runs(), 2);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].program, "xdg-open");
    EXPECT_EQ(got[1].args, std::vector<std::string>{"mailto:ana@exemplo.org"});
    EXPECT_EQ(RunsAfterAWhile().size(), 2u);
}

TEST(DecideLinkTest, ProgramFileIsJoinedToTheCurrentFolderOnce) {
    EXPECT_EQ(DecideLink("a.exe", "c:\\dir").program, "c:\\dir\\a.exe");
    EXPECT_EQ(DecideLink("a.com", "c:\\").program, "c:\\a.com");
    EXPECT_EQ(DecideLink("z:a.exe", "c:\\dir").program, "z:a.exe");
    EXPECT_EQ(DecideLink("a.exe", "c:\\dir").parameters, "");
    EXPECT_EQ(DecideLink("a.exe", "c:\\dir").folder, "c:\\dir");
}

}  // namespace
}  // namespace speechtest
