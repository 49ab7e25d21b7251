// The kelmar-speak program as a user at a shell meets it: its usage, where it finds its
// configuration, a start failure nobody could see, files it cannot play, and the traces it cannot
// write.
#include <unistd.h>

#include <algorithm>

#include "speak_runner.h"
#include "voice_fixture.h"

namespace speechtest {
namespace {

class SpeakProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        folder_ = TestFolder() / (std::string("speak_") + test->name());
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        std::ofstream(folder_ / "KELMAR.INI") << MakeTestVoice(folder_ / "voz");
        WriteBytes(folder_ / "good.wav", WaveImage(Samples(3000)));
    }
    void TearDown() override {
        fs::permissions(folder_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(folder_);
    }

    SpeakResult Run(const std::string& args,
                    std::vector<std::pair<std::string, std::string>> env = {}) {
        env.push_back({"KELMAR_WINDIR", folder_.string()});
        return RunSpeakProgram(folder_, SpeakCall{args, env});
    }

    fs::path folder_;
};

TEST_F(SpeakProgramTest, HelpPrintsTheUsage) {
    for (const char* flag : {"--help", "-h"}) {
        SpeakResult run = Run(flag);
        EXPECT_EQ(run.status, 0) << flag;
        EXPECT_EQ(run.output.rfind("usage: kelmar-speak", 0), 0u) << run.output;
        EXPECT_NE(run.output.find("KELMAR_WINDIR"), std::string::npos);
    }
}

// Inside the system a missing sound is silent; named on the command line it is an error. The
// other actions are still done.
TEST_F(SpeakProgramTest, FileThatCannotBePlayedIsSaidAndFailsTheRun) {
    std::ofstream(folder_ / "notes.wav") << "this is not a wave file";
    const std::vector<std::pair<std::string, std::string>> cases{
        {(folder_ / "missing.wav").string(), "no such file"},
        {(folder_ / "notes.wav").string(), "not a playable wave file"},
    };
    for (const auto& [file, why] : cases) {
        const fs::path log = folder_ / "audio.log";
        SpeakResult run =
            Run("--file " + Quoted(file) + " --file " + Quoted((folder_ / "good.wav").string()),
                {{"KELMAR_AUDIO_LOG", log.string()}});
        EXPECT_EQ(run.status, 1) << file;
        EXPECT_NE(run.errors.find(file + ": " + why), std::string::npos) << run.errors;
        EXPECT_EQ(LinesStarting(ReadLines(log), {"block"}), std::vector<std::string>{"block 3000"});
    }
    EXPECT_EQ(Run("--file " + Quoted((folder_ / "good.wav").string())).status, 0);
}

// With no KELMAR_WINDIR, no file of the user's and no system installation, the data built beside
// the program serves.
TEST_F(SpeakProgramTest, WithoutAWindowsFolderTheDataBesideTheProgramServes) {
    if (fs::exists("/etc/kelmar/KELMAR.INI")) GTEST_SKIP() << "installed on this machine";
    const fs::path log = folder_ / "audio.log";
    SpeakResult run =
        RunSpeakProgram(folder_, SpeakCall{"--text ola", {{"KELMAR_AUDIO_LOG", log.string()}}});
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_FALSE(LinesStarting(ReadLines(log), {"block"}).empty()) << run.errors;
}

// Run from a shell, nobody sees the console: a failed start is written to standard error too,
// with the file at fault, and the run fails.
TEST_F(SpeakProgramTest, StartFailureNobodySeesIsWrittenToStandardError) {
    fs::remove(folder_ / "voz" / "difones" / "VOZ.IND");
    SpeakResult run = Run("--text ola");
    EXPECT_NE(run.status, 0);
    for (const std::string& line :
         {std::string("Erro de inicialização: 1"), std::string("Banco de dados de voz: VOZ"),
          "Arquivo não encontrado: " + (folder_ / "voz" / "difones" / "VOZ.IND").string()})
        EXPECT_NE(run.errors.find(line + "\n"), std::string::npos) << line << "\n" << run.errors;
}

// The audio log tells about one run: a log left by an earlier run is started afresh.
TEST_F(SpeakProgramTest, AudioLogStartsAfresh) {
    const fs::path log = folder_ / "audio.log";
    std::ofstream(log) << "open 1 2 3\nblock 999999\n";
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Run("--file " + Quoted((folder_ / "good.wav").string()),
                      {{"KELMAR_AUDIO_LOG", log.string()}})
                      .status,
                  0);
        EXPECT_EQ(LinesStarting(ReadLines(log), {"open", "block"}),
                  (std::vector<std::string>{"open 11025 8 1", "block 3000"}));
    }
}

// A trace that cannot be written is said once, and the program still speaks.
TEST_F(SpeakProgramTest, TraceThatCannotBeWrittenIsSaidOnce) {
    fs::create_directories(folder_ / "locked");
    fs::permissions(folder_ / "locked", fs::perms::owner_read | fs::perms::owner_exec);
    std::vector<std::string> places{(folder_ / "missing" / "trace").string(), "/dev/full"};
    // The superuser writes into a read-only folder anyway.
    if (::geteuid() != 0) places.push_back((folder_ / "locked" / "trace").string());
    const std::string args = "--file " + Quoted((folder_ / "good.wav").string()) + " --file " +
                             Quoted((folder_ / "good.wav").string());
    for (const char* variable : {"KELMAR_AUDIO_LOG", "KELMAR_AUDIO_CAPTURE"}) {
        for (const std::string& place : places) {
            SpeakResult run = Run(args, {{variable, place}});
            EXPECT_EQ(run.status, 0) << variable << " " << place;
            const std::string said = std::string(variable) + " " + place + " cannot be written";
            std::size_t first = run.errors.find(said);
            EXPECT_NE(first, std::string::npos) << run.errors;
            EXPECT_EQ(run.errors.find(said, first + 1), std::string::npos) << run.errors;
        }
    }
}

// A first run on a machine with no sound server and no card: the sound library's own messages
// are not shown, the program says so in one line of its own, and since being heard is all it
// is for, it fails. Whatever was asked of it (a recording, a text) makes no difference.
TEST_F(SpeakProgramTest, FirstRunWithoutSoundSaysOneLineAndFails) {
    fs::create_directories(folder_ / "run");
    fs::create_directories(folder_ / "home");
    std::ofstream(folder_ / "no-cards.conf").flush();
    const std::vector<std::pair<std::string, std::string>> noSound{
        {"KELMAR_WINDIR", folder_.string()},
        {"HOME", (folder_ / "home").string()},
        {"XDG_RUNTIME_DIR", (folder_ / "run").string()},
        {"PULSE_SERVER", "unix:" + (folder_ / "run" / "no-server").string()},
        {"ALSA_CONFIG_PATH", (folder_ / "no-cards.conf").string()},
        {"SDL_AUDIODRIVER", ""}};
    for (const std::string& args :
         {"--file " + Quoted((folder_ / "good.wav").string()), std::string("--text ola")}) {
        SpeakCall call{args, noSound};
        call.backend = "";  // the sound card, as from a shell
        SpeakResult run = RunSpeakProgram(folder_, call);
        EXPECT_EQ(run.status, 1) << args << ": " << run.errors;
        EXPECT_EQ(run.errors.rfind("kelmar-speak: no sound device (", 0), 0u) << run.errors;
        EXPECT_EQ(std::count(run.errors.begin(), run.errors.end(), '\n'), 1) << run.errors;
    }
}

}  // namespace
}  // namespace speechtest
