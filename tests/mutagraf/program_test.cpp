// mutagraf run as a user runs it: the conversion, where the table is taken, the early ends, the
// messages of the table and the failures of the disk.
#include <algorithm>

#include "tests/mutagraf/program_fixture.h"

namespace {

using namespace mutagraftest;

// 128 samples from the middle of a recording, which the sound played holds as they are wherever the
// recording is heard in full.
std::string SamplesOf(const std::string& wave) {
    const std::string bytes = ReadWholeFile(wave);
    EXPECT_GT(bytes.size(), 44u + 300u) << wave;
    return bytes.size() > 344 ? bytes.substr(44 + (bytes.size() - 44) / 2, 128)
                              : std::string("missing");
}

const Names kAllPrompts = {"CVINIC", "CVNOMARQ", "CVNOMSAI", "CVARQCOD", "CVFIM"};

TEST_F(ProgramTest, ConvertsWithTheFamilysTable) {
    std::ofstream(Family() / "codmat.amb", std::ios::binary) << kTable;
    const std::string in = Write("in.txt", kInput);
    const ProgramRun run = Run({"in.txt", "out.txt", ""});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadWholeFile(Work("out.txt")), kConverted);
    EXPECT_EQ(ReadWholeFile(in), kInput);
    EXPECT_EQ(run.prompts, kAllPrompts);
    EXPECT_EQ(run.rows,
              (Names{"Conversor de códigos para o Lumidot - v1.0", "",
                     "Qual o arquivo a converter ?", "in.txt", "Qual o arquivo de saída ?",
                     "out.txt", "Qual o arquivo de codificação ? Assumo \\kelmar\\codmat.amb", "",
                     "Conversão terminada"}));
    EXPECT_EQ(WorkFiles(), (std::set<std::string>{"in.txt", "out.txt"}));
}

struct TableCase {
    const char* name;
    const char* parivel;
    const char* tableAt;  // relative to the drive root; the answer is empty unless typed
    const char* typed;
};

TEST_F(ProgramTest, WhereTheTableIsTaken) {
    const TableCase cases[] = {
        {"family_folder", "SIM", "family/codmat.amb", ""},
        {"kelmar_folder_when_not_SIM", "sim", "kelmar/codmat.amb", ""},
        {"typed_windows_path", "SIM", "kelmar/other.amb", "\\kelmar\\other.amb"},
    };
    for (const TableCase& c : cases) {
        fs::remove(Family() / "codmat.amb");
        fs::remove(folder_.path() / "kelmar" / "codmat.amb");
        std::ofstream(folder_.path() / c.tableAt, std::ios::binary) << kTable;
        WriteIni(c.parivel);
        Write("in.txt", kInput);
        fs::remove(Work("out.txt"));
        const ProgramRun run = Run({"in.txt", "out.txt", c.typed});
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(ReadWholeFile(Work("out.txt")), kConverted) << c.name;
        fs::remove(folder_.path() / c.tableAt);
    }
}

struct EarlyEndCase {
    const char* name;
    Names answers;
    Names prompts;
    const char* lastRow;
};

TEST_F(ProgramTest, EndsEarlyWithoutTouchingAFile) {
    std::ofstream(Family() / "codmat.amb", std::ios::binary) << kTable;
    const EarlyEndCase cases[] = {
        {"esc_first", {"<Esc>"}, {"CVINIC", "CVNOMARQ"}, "Qual o arquivo a converter ?"},
        {"esc_second",
         {"in.txt", "<Esc>"},
         {"CVINIC", "CVNOMARQ", "CVNOMSAI"},
         "Qual o arquivo de saída ?"},
        {"empty_second",
         {"in.txt", ""},
         {"CVINIC", "CVNOMARQ", "CVNOMSAI"},
         "Qual o arquivo de saída ?"},
        {"missing_input",
         {"none.txt"},
         {"CVINIC", "CVNOMARQ", "CVARQNAO"},
         "Arquivo não existe, programa terminado"},
        {"folder_as_input",
         {"."},
         {"CVINIC", "CVNOMARQ", "CVARQNAO"},
         "Arquivo não existe, programa terminado"},
        {"missing_table",
         {"in.txt", "out.txt", "none.amb"},
         {"CVINIC", "CVNOMARQ", "CVNOMSAI", "CVARQCOD", "CVCODNAO"},
         "Arquivo de codificação não existe, programa terminado"},
    };
    for (const EarlyEndCase& c : cases) {
        Write("in.txt", kInput);
        const ProgramRun run = Run(c.answers);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.prompts, c.prompts) << c.name;
        ASSERT_FALSE(run.rows.empty()) << c.name;
        EXPECT_EQ(run.rows.back(), c.lastRow) << c.name;
        EXPECT_EQ(WorkFiles(), std::set<std::string>{"in.txt"}) << c.name;
        EXPECT_EQ(ReadWholeFile(Work("in.txt")), kInput) << c.name;
    }
}

TEST_F(ProgramTest, InvalidTableLinesAreToldByNumber) {
    Write("table.amb", "; comment\n\nbad\n`a x\n  `b y\n`b z\n");
    Write("in.txt", "`a`b\n");
    const ProgramRun run = Run({"in.txt", "out.txt", "table.amb"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadWholeFile(Work("out.txt")), "xz\r\n");
    EXPECT_EQ(run.prompts, (Names{"CVINIC", "CVNOMARQ", "CVNOMSAI", "CVARQCOD", "CVCODINV",
                                  "CVCODINV", "CVFIM"}));
    const Names tail(run.rows.end() - 3, run.rows.end());
    EXPECT_EQ(tail, (Names{"Codigo inválido na linha 3", "Codigo inválido na linha 5",
                           "Conversão terminada"}));
    // Each number is heard right after its prompt: the recorded number word is in the sound
    // played, between the two prompts and before the closing one.
    const std::string heard = ReadWholeFile((folder_.path() / "capture.wav").string());
    // Each is looked for after the one before it.
    std::size_t at = 0;
    for (const std::string& wave : {promptFolder_ + "CVCODINV.wav", share_ + "/letras/_tres.wav",
                                    promptFolder_ + "CVCODINV.wav", share_ + "/letras/_cinco.wav",
                                    promptFolder_ + "CVFIM.wav"}) {
        at = heard.find(SamplesOf(wave), at);
        ASSERT_NE(at, std::string::npos) << wave;
    }
}

// A table of many bad lines is told for its first few, and then in one line that says how many
// more were refused, shown and spoken; before, every line was shown and spoken on its own.
TEST_F(ProgramTest, ManyInvalidTableLinesAreSummed) {
    std::string table = "`a x\n";
    for (int i = 0; i < 2000; ++i) table += "bad\n";
    Write("table.amb", table);
    Write("in.txt", "`a\n");
    const ProgramRun run = Run({"in.txt", "out.txt", "table.amb"});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(ReadWholeFile(Work("out.txt")), "x\r\n");
    EXPECT_EQ(std::count(run.prompts.begin(), run.prompts.end(), "CVCODINV"), 5);
    const Names tail(run.rows.end() - 3, run.rows.end());
    EXPECT_EQ(tail, (Names{"Codigo inválido na linha 6", "Mais 1995 linhas com código inválido",
                           "Conversão terminada"}));
    // The summary is heard: from the last prompt of a bad line to the closing prompt, three
    // sounds are played: that prompt, its line's number and then the summary.
    const std::string log = ReadWholeFile((folder_.path() / "audio.log").string());
    const std::size_t last = log.rfind("CVCODINV.wav");
    const std::size_t end = log.find("CVFIM.wav", last);
    ASSERT_NE(last, std::string::npos);
    ASSERT_NE(end, std::string::npos);
    const std::string between = log.substr(last, end - last);
    std::size_t sounds = 0;
    for (std::size_t at = between.find("\nopen "); at != std::string::npos;
         at = between.find("\nopen ", at + 1)) {
        ++sounds;
    }
    EXPECT_EQ(sounds, 3u) << between;
}

const Names kDiskProblemPrompts = {"CVINIC",   "CVNOMARQ", "CVNOMSAI",
                                   "CVARQCOD", "CVERRDSK", "CVFIM"};

// A file bigger than the file size limit of the write failure cases (64 blocks of 512 bytes).
std::string BigInput() {
    std::string text;
    while (text.size() < 100000) text += "linha `a de texto\n";
    return text;
}

TEST_F(ProgramTest, WriteFailureIsToldAndReplacesNothing) {
    std::ofstream(Family() / "codmat.amb", std::ios::binary) << kTable;
    Write("in.txt", BigInput());
    Write("old.txt", "old content");
    struct Case {
        const char* name;
        const char* output;
        const char* limit;
    };
    const Case cases[] = {
        {"full_device", "/dev/full", ""},
        {"file_size_limit_new_file", "new.txt", "64"},
        {"file_size_limit_existing_file", "old.txt", "64"},
    };
    for (const Case& c : cases) {
        const ProgramRun run = Run({"in.txt", c.output, ""}, c.limit);
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.prompts, kDiskProblemPrompts) << c.name;
        const Names tail(run.rows.end() - 2, run.rows.end());
        EXPECT_EQ(tail, (Names{"Problemas no disco", "Conversão terminada"})) << c.name;
        EXPECT_EQ(WorkFiles(), (std::set<std::string>{"in.txt", "old.txt"})) << c.name;
        EXPECT_EQ(ReadWholeFile(Work("old.txt")), "old content") << c.name;
        EXPECT_EQ(ReadWholeFile(Work("in.txt")), BigInput()) << c.name;
    }
    EXPECT_TRUE(fs::is_character_file("/dev/full"));
}

TEST_F(ProgramTest, ReadFailureIsToldAndCreatesNothing) {
    std::ofstream(Family() / "codmat.amb", std::ios::binary) << kTable;
    // Reading this process's memory from address 0 fails at once with an I/O error.
    const ProgramRun run = Run({"/proc/self/mem", "out.txt", ""});
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.prompts, kDiskProblemPrompts);
    EXPECT_EQ(run.rows.back(), "Conversão terminada");
    EXPECT_TRUE(WorkFiles().empty());
}

// The output names the input: the whole input is read before anything takes its name, so the
// file ends up converted, never empty nor half converted; through a hard link too, which stays
// one file with two names.
TEST_F(ProgramTest, OutputNamingTheInput) {
    std::ofstream(Family() / "codmat.amb", std::ios::binary) << kTable;
    const std::string big = BigInput();
    std::string bigConverted;
    for (std::size_t at = 0; (at = big.find('\n', at)) != std::string::npos; ++at) {
        bigConverted += "linha x de texto\r\n";
    }
    struct Case {
        const char* name;
        const char* output;
        const char* link;  // "symlink" or "hardlink": output.txt made so first
        std::string inputAfter;
    };
    const Case cases[] = {
        {"same_name", "in.txt", "", bigConverted},
        {"other_path", "../work/./in.txt", "", bigConverted},
        {"symbolic_link", "link.txt", "symlink", bigConverted},
        {"hard_link", "link.txt", "hardlink", bigConverted},
    };
    for (const Case& c : cases) {
        fs::remove(Work("link.txt"));
        const std::string in = Write("in.txt", big);
        if (std::string(c.link) == "symlink") fs::create_symlink("in.txt", Work("link.txt"));
        if (std::string(c.link) == "hardlink") fs::create_hard_link(in, Work("link.txt"));
        const ProgramRun run = Run({"in.txt", c.output, ""});
        EXPECT_EQ(run.status, 0) << c.name;
        EXPECT_EQ(run.prompts, kAllPrompts) << c.name;
        EXPECT_TRUE(ReadWholeFile(in) == c.inputAfter) << c.name;
        if (std::string(c.link) == "symlink") {
            EXPECT_TRUE(fs::is_symlink(Work("link.txt")));
        }
        if (std::string(c.link) == "hardlink") {
            EXPECT_TRUE(fs::equivalent(in, Work("link.txt"))) << c.name;
            EXPECT_EQ(fs::hard_link_count(in), 2u) << c.name;
        }
        fs::remove(Work("link.txt"));
        EXPECT_EQ(WorkFiles(), std::set<std::string>{"in.txt"}) << c.name;
    }
}

TEST_F(ProgramTest, SameFileKeptWhenTheWriteFails) {
    std::ofstream(Family() / "codmat.amb", std::ios::binary) << kTable;
    const std::string in = Write("in.txt", BigInput());
    const ProgramRun run = Run({"in.txt", "in.txt", ""}, "64");
    EXPECT_EQ(run.prompts, kDiskProblemPrompts);
    EXPECT_TRUE(ReadWholeFile(in) == BigInput());
    EXPECT_EQ(WorkFiles(), std::set<std::string>{"in.txt"});
}

struct StopCase {
    const char* name;
    Names answers;
    const char* fileNamed;
};

// Failures the program cannot go on from name the file and the cause, and end it with a
// failure status; nothing is created.
TEST_F(ProgramTest, UnexpectedFileFailuresStopTheProgram) {
    std::ofstream(Family() / "codmat.amb", std::ios::binary) << kTable;
    const StopCase cases[] = {
        {"output_in_missing_folder", {"in.txt", "nowhere/out.txt", ""}, "nowhere/out.txt"},
        {"output_is_a_folder", {"in.txt", ".", ""}, "."},
        {"table_unreadable", {"in.txt", "out.txt", "/proc/self/mem"}, "/proc/self/mem"},
    };
    for (const StopCase& c : cases) {
        Write("in.txt", kInput);
        const ProgramRun run = Run(c.answers);
        EXPECT_EQ(run.status, 1) << c.name;
        ASSERT_FALSE(run.rows.empty()) << c.name;
        EXPECT_EQ(run.rows.back().rfind(std::string("Erro no arquivo ") + c.fileNamed + ": ", 0),
                  0u)
            << c.name << ": " << run.rows.back();
        EXPECT_NE(run.stderrText.find(std::string("mutagraf: ") + c.fileNamed + ": "),
                  std::string::npos)
            << c.name << ": " << run.stderrText;
        EXPECT_EQ(run.prompts.back(), "CVARQCOD") << c.name;
        EXPECT_EQ(WorkFiles(), std::set<std::string>{"in.txt"}) << c.name;
        EXPECT_EQ(ReadWholeFile(Work("in.txt")), kInput) << c.name;
    }
}

}  // namespace
