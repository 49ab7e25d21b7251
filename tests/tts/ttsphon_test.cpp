// The kelmar-ttsphon program: its sections, its options, and one run on the shipped data.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <regex>
#include <sstream>

#include "platform/os/files.h"
#include "tts_fixture.h"

namespace {

struct ProgramRun {
    int status = -1;
    std::string out, err;
};

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// A folder of the build: the variable the test runner sets, else the same folder found from
// this test's own place (build/tests/..).
std::string BuildFolder(const char* variable, const std::string& below) {
    // A non-empty variable wins; an empty one counts as unset and falls back to the path worked
    // out from the test program.
    if (const char* set = std::getenv(variable); set != nullptr && *set != '\0') return set;
    std::string self = plat::ProgramPath();
    // For a test at /b/tests/ttsphon_test, this cuts to /b/tests, and the next line cuts again to
    // /b, giving /b/bin when `below` is "bin".
    std::string tests = self.substr(0, self.find_last_of('/'));
    return tests.substr(0, tests.find_last_of('/')) + "/" + below;
}

// `prefix` goes before the program on the shell's line (variables, a change of folder).
ProgramRun RunTtsphon(const tts_test::TempFolder& folder, const std::string& args,
                      const std::string& input, const std::string& prefix = "") {
    std::string in = folder.Write("stdin.txt", input);
    // Standard input comes from stdin.txt, and output and errors go to out.txt and err.txt in the
    // same folder. Each run overwrites all three files, so their contents are read back before
    // returning. A prefix such as "LC_ALL=C" sets that variable for this one command only.
    std::string command = prefix + " " + BuildFolder("KELMAR_BIN_DIR", "bin") + "/kelmar-ttsphon " +
                          args + " < " + in + " > " + folder.path() + "/out.txt 2> " +
                          folder.path() + "/err.txt";
    ProgramRun run;
    int raw = std::system(command.c_str());
    // A program ended by a signal has no exit code, so it is reported as -1.
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    run.out = ReadAll(folder.path() + "/out.txt");
    run.err = ReadAll(folder.path() + "/err.txt");
    return run;
}

// Splits on '\n' without keeping it, so a final newline does not add an empty last line.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

class TtsphonTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A minimal data set under the base name "t": one rule per letter, empty exception and
        // abbreviation files, a prosody file giving "a" a duration of 90, and a diphone list.
        // These are enough to read "casa". The bytes are written as they are, in Windows-1252.
        folder_.Write("t.nrl", "(C)=k|\n(A)=a|\n(S)=s|\n(\xCA)=e|\n(V)=v|\n(O)=o|\n");
        folder_.Write("t.exc", "");
        folder_.Write("t.abr", "");
        folder_.Write("t.pro",
                      "[DURA\xC7\xC3O]\na=90\n[CHAVES]\n[PROS\xD3"
                      "DIA]\n");
        folder_.Write("t.dfn", "_-k\nk-a\na-s\ns-a\na-_\n_-_\n");
        data_ = "--data " + folder_.path() + " --base t";
    }
    tts_test::TempFolder folder_;
    std::string data_;
};

TEST_F(TtsphonTest, PrintsEverySectionAndPhoOnlyTheMbrolaLines) {
    ProgramRun all = RunTtsphon(folder_, data_, "casa\n");
    ASSERT_EQ(all.status, 0) << all.err;
    std::vector<std::string> lines = Lines(all.out);
    std::vector<std::string> headings;
    for (const std::string& line : lines)
        if (line.rfind("== ", 0) == 0) headings.push_back(line);
    EXPECT_EQ(headings, (std::vector<std::string>{"== normalised", "== tokens", "== patterns",
                                                  "== phonemes", "== mbrola"}));
    ASSERT_GE(lines.size(), 2u);
    // The line right after the first heading holds the normalised text.
    EXPECT_EQ(lines[1], "casa");

    ProgramRun pho = RunTtsphon(folder_, data_ + " --pho", "casa\n");
    ASSERT_EQ(pho.status, 0) << pho.err;
    // 10 is the length of "== mbrola\n", so this takes everything after that heading; the --pho
    // output must equal it exactly.
    std::string mbrola = all.out.substr(all.out.find("== mbrola\n") + 10);
    EXPECT_EQ(pho.out, mbrola);
    EXPECT_NE(pho.out.find("\na 130\n"), std::string::npos) << pho.out;  // 90 ms x 1.45, stressed
}

TEST_F(TtsphonTest, Utf8InAndOut) {
    ProgramRun run = RunTtsphon(folder_, data_ + " --utf8", tts_test::S(u8"Você\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find(tts_test::S(u8"[XX]Você")), std::string::npos) << run.out;
    ProgramRun bytes = RunTtsphon(folder_, data_ + " --cp1252", "Voc\xEA\n");
    EXPECT_NE(bytes.out.find("[XX]Voc\xEA"), std::string::npos);
    // Without either option the locale decides.
    struct Case {
        const char* locale;
        std::string input, output;
    };
    const Case cases[] = {{"C.UTF-8", tts_test::S(u8"Você\n"), tts_test::S(u8"[XX]Você")},
                          {"C", "Voc\xEA\n", "[XX]Voc\xEA"}};
    for (const Case& c : cases) {
        // With neither --utf8 nor --cp1252 given, the same text must come out in the encoding that
        // LC_ALL implies.
        ProgramRun run = RunTtsphon(folder_, data_, c.input, std::string("LC_ALL=") + c.locale);
        EXPECT_NE(run.out.find(c.output), std::string::npos) << c.locale << run.out;
    }
}

TEST_F(TtsphonTest, AnOutputThatCannotBeWrittenFails) {
    // Every write to /dev/full fails. The long input gives the program plenty of output, so it
    // must see the failure and report it rather than exit normally.
    std::string in = folder_.Write("in.txt", std::string(20000, 'a') + "\n");
    std::string command = BuildFolder("KELMAR_BIN_DIR", "bin") + "/kelmar-ttsphon " + data_ +
                          " < " + in + " > /dev/full 2> " + folder_.path() + "/err.txt";
    int raw = std::system(command.c_str());
    // A write failure exits with 1, the same code as bad data, unlike the 2 for a bad option.
    EXPECT_TRUE(WIFEXITED(raw) && WEXITSTATUS(raw) == 1);
    EXPECT_NE(ReadAll(folder_.path() + "/err.txt").find("could not be written"), std::string::npos);
}

TEST(TtsphonFallback, WithNothingSetReadsTheDataBuiltBesideIt) {
    tts_test::TempFolder work;
    // No configuration anywhere: an empty Windows folder and an empty current folder.
    ProgramRun run = RunTtsphon(work, "--pho", "casa\n",
                                "cd " + work.path() + " && KELMAR_WINDIR=" + work.path());
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.out.find("\nk "), std::string::npos) << run.out;
}

TEST_F(TtsphonTest, BadDataOrOptionsFail) {
    // Each failure names the data file.
    struct Case {
        const char* remove;
        const char* message;
    };
    const Case cases[] = {{"t.nrl", "Erro na base de dados"},
                          {"t.exc", "Erro na base de dados"},
                          {"t.abr", "Erro no arquivo de abreviaturas"},
                          {"t.pro", "Erro no arquivo de pros"},
                          {"t.dfn", "Erro no arquivo de pros"}};
    for (const Case& c : cases) {
        // A new folder for each case holds copies of the other four files, so exactly one file is
        // missing.
        tts_test::TempFolder copy;
        for (const char* name : {"t.nrl", "t.exc", "t.abr", "t.pro", "t.dfn"}) {
            if (std::string(name) != c.remove)
                copy.Write(name, ReadAll(folder_.path() + "/" + name));
        }
        ProgramRun run = RunTtsphon(copy, "--data " + copy.path() + " --base t", "casa\n");
        EXPECT_EQ(run.status, 1) << c.remove;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        // The message must contain the full path of the missing file, not only its name.
        EXPECT_NE(run.err.find(copy.path() + "/" + c.remove), std::string::npos) << run.err;
    }
    // An unknown option ends with status 2, which keeps it apart from data errors.
    EXPECT_EQ(RunTtsphon(folder_, "--bogus", "").status, 2);
}

TEST(TtsphonShippedData, ReadsASentenceIntoWellFormedLines) {
    std::string folder = BuildFolder("KELMAR_SHARE_DIR", "share/kelmar") + "/tts";
    // Builds without installed data skip this test instead of failing.
    if (!std::ifstream(folder + "/portug.nrl")) GTEST_SKIP() << "no shipped data in " << folder;
    tts_test::TempFolder work;
    ProgramRun run = RunTtsphon(work, "--pho --utf8 --data " + folder,
                                tts_test::S(u8"O Sr. Silva comprou 21 casas em 2024, não é?\n"));
    ASSERT_EQ(run.status, 0) << run.err;
    // Comments, empty lines, and "name milliseconds [position pitch]..." lines only.
    std::regex phonemeLine(R"(^(;.*|)$|^[^ ]+ [0-9]+( [0-9]+ [0-9]+)*$)");
    std::vector<std::string> lines = Lines(run.out);
    ASSERT_FALSE(lines.empty());
    for (const std::string& line : lines) EXPECT_TRUE(std::regex_match(line, phonemeLine)) << line;
    // rfind at 0 checks that the last line starts with the pause name "_" followed by a blank.
    EXPECT_EQ(lines.back().rfind("_ ", 0), 0u) << "the utterance ends with a pause";
}

}  // namespace
