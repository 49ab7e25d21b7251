// Speech start-up: the speed level chosen, the settings each level reads from KELMAR.INI and
// where they end up (heard through the diphone synthesizer's own output where that is the only
// place they show), and the failure report of a synthesizer that cannot start, seen as the user
// sees it through the kelmar-speak program.
#include "speech/startup.h"

#include <sys/wait.h>

#include <algorithm>

#include "speech/speech.h"
#include "speech_fixture.h"
#include "tests/tradutor/diphone_fixture.h"
#include "tradutor/diphone.h"

namespace speechtest {
namespace {

using diphone_fixture::Runs;

// The two words with no cut and no gap between them.
const Runs kWhole{{47, 1200}, {180, 499}, {128, 1}};

// letras/ with the recording of "a", and difones/ with one small database per level (NIVEL1
// to NIVEL5), each holding the units "$KAZA" (1200 samples of 47) and "$BO" (500 samples of 180).
fs::path MakeVoice(const fs::path& root, bool withRules = true) {
    fs::create_directories(root / "letras");
    fs::create_directories(root / "difones");
    std::ofstream(root / "letras" / "_97.wav", std::ios::binary)
        << diphone_fixture::WaveFile(std::string(250, char(220)));
    std::map<std::string, diphone_fixture::Unit> units{{"$KAZA", {1200, 47}}, {"$BO", {500, 180}}};
    for (int level = 1; level <= 5; ++level)
        diphone_fixture::WriteDatabase(root / "difones" / ("NIVEL" + std::to_string(level)), units);
    if (withRules) {
        std::ofstream(root / "difones" / "regras.rgr") << "(A)=a\n";
        std::ofstream(root / "difones" / "portug.exc") << "";
    }
    return root;
}

std::string VoiceSection(const fs::path& root) {
    return "[TRADUTOR]\ndirLetras=" + (root / "letras").string() +
           "\nDIRDIFONES=" + (root / "difones").string() + "\n";
}

// Every level names its own database and period pause, so both tell which level was read.
std::string LevelKeys() {
    std::string keys = "[SINTETIZADOR]\n";
    for (int level = 1; level <= 5; ++level) {
        std::string d = std::to_string(level);
        keys += "DIFONES" + d + "=NIVEL" + d + "\nPAUSAPONTO" + d + "=" + d + "0" + d + "\n";
    }
    return keys + "RAPIDINHO4=sim\nCORTAFALA2=1\n";
}

class StartSpeechTest : public SpeechTest {
protected:
    void SetUp() override {
        SpeechTest::SetUp();
        voice_ = MakeVoice(TestFolder() / "voz");
    }
    void TearDown() override {
        FinishSpeech();
        SpeechTest::TearDown();
    }

    // What the diphone synthesizer plays for two words, as runs of sample values.
    Runs SpokenRuns() {
        // A new file each time: the capture keeps writing to the file it opened under a name.
        fs::path capture = log_.string() + "." + std::to_string(++captures_) + ".wav";
        fs::remove(capture);
        ::setenv("KELMAR_AUDIO_CAPTURE", capture.c_str(), 1);
        SpeakPhonemes("[ka/za][bo]", 0);
        ::unsetenv("KELMAR_AUDIO_CAPTURE");
        std::vector<std::uint8_t> wav = ReadBytes(capture);
        if (wav.size() <= 44) return {};
        return diphone_fixture::RunsOf(wav.data() + 44, wav.size() - 44);
    }

    fs::path voice_;
    int captures_ = 0;
};

struct LevelCase {
    int asked;
    std::string configured;  // [TRADUTOR] VELOCIDADE; "-" for none
    int used;
};

TEST_F(StartSpeechTest, LevelComesFromTheCallOrTheSettingsOrIsThree) {
    const std::vector<LevelCase> cases{
        {0, "4", 4}, {0, "9", 3}, {0, "-", 3},    {0, "abc", 3}, {0, "2x", 2}, {-1, "1", 1},
        {7, "4", 3}, {5, "1", 5}, {0, "0x05", 5}, {0, "-2", 3},  {6, "-", 3},  {1, "5", 1},
    };
    for (const LevelCase& c : cases) {
        std::string speed = c.configured == "-" ? "" : "VELOCIDADE=" + c.configured + "\n";
        WriteIni(VoiceSection(voice_) + speed + LevelKeys());
        StartSpeech(c.asked, "");
        const std::string d = std::to_string(c.used);
        EXPECT_EQ(DiphoneDatabaseName(), "NIVEL" + d) << c.asked << " " << c.configured;
        EXPECT_EQ(SpeechSettings().PeriodPause, std::stoi(d + "0" + d))
            << c.asked << " " << c.configured;
        EXPECT_EQ(WaveOutputSwitches().RapidPlayback, c.used == 4) << c.asked;
        EXPECT_EQ(WaveOutputSwitches().CutPlayback, c.used == 2) << c.asked;
        FinishSpeech();
    }
}

struct TimingCase {
    std::string keys;  // level-3 keys beside DIFONES3
    Runs spoken;
    int period, comma, colon;
};

// Cut, least kept length and word gap reach the synthesizer: "$KAZA" and "$BO" are cut by the
// cut but never below the least kept length (nor above their own length), the gap lies between
// the words, and the last sample of a sound is set to the mid level.
TEST_F(StartSpeechTest, LevelSettingsReachTheSynthesizerAndThePauses) {
    const std::vector<TimingCase> cases{
        {"CORTEFON3=120x\nSOBRAFON3=abc\nINTERPAL3=300\nPAUSAVIRG3=abc\n"
         "PAUSADOISPONTOS3=0x20\n",
         {{47, 1080}, {128, 300}, {180, 379}, {128, 1}},
         250,
         150,
         32},
        {"CORTEFON3=120\nSOBRAFON3=1150\nINTERPAL3=x\nPAUSAPONTO3=9z\nPAUSAVIRG3=70\n",
         {{47, 1150}, {180, 499}, {128, 1}},
         250,
         70,
         200},
        // Silence is made in whole hundreds of samples.
        {"CORTEFON3=-50\nSOBRAFON3=0\nINTERPAL3=250\nPAUSAPONTO3=400\n",
         {{47, 1200}, {128, 200}, {180, 499}, {128, 1}},
         400,
         150,
         200},
    };
    for (const TimingCase& c : cases) {
        WriteIni(VoiceSection(voice_) + "[SINTETIZADOR]\nDIFONES3=NIVEL3\n" + c.keys);
        StartSpeech(3, "");
        EXPECT_EQ(SpokenRuns(), c.spoken) << c.keys;
        EXPECT_EQ(SpeechSettings().PeriodPause, c.period) << c.keys;
        EXPECT_EQ(SpeechSettings().CommaPause, c.comma) << c.keys;
        EXPECT_EQ(SpeechSettings().ColonPause, c.colon) << c.keys;
        EXPECT_FALSE(WaveOutputSwitches().CutPlayback);
        EXPECT_FALSE(WaveOutputSwitches().RapidPlayback);
        FinishSpeech();
    }
}

// A typo or a hostile value must not make a pause of hours: every timing value is held to its
// documented range, and the user of the file is told which value was changed.
TEST_F(StartSpeechTest, TimingValuesAreHeldToTheirRange) {
    struct Case {
        std::string keys;
        int period, comma, colon;
        std::vector<std::string> reported;  // keys named on standard error
    };
    const std::vector<Case> cases{
        {"PAUSAPONTO3=2147483647\nPAUSAVIRG3=100000000\nPAUSADOISPONTOS3=-5\n",
         3000,
         3000,
         0,
         {"PAUSAPONTO3=2147483647", "PAUSAVIRG3=100000000", "PAUSADOISPONTOS3=-5"}},
        {"PAUSAPONTO3=3000\nPAUSAVIRG3=0\nPAUSADOISPONTOS3=1500\n", 3000, 0, 1500, {}},
        // Beyond what a number can hold the value is out of range on its side, not a bad value
        // (which would give the default) nor the digits read before it went over.
        {"PAUSAPONTO3=99999999999\nPAUSAVIRG3=-99999999999\n",
         3000,
         0,
         200,
         {"PAUSAPONTO3=99999999999", "PAUSAVIRG3=-99999999999"}},
        {"INTERPAL3=99999999999\nCORTEFON3=-99999999999\n",
         250,
         150,
         200,
         {"INTERPAL3=99999999999", "CORTEFON3=-99999999999"}},
        {"INTERPAL3=2147483647\nCORTEFON3=-50\nSOBRAFON3=4001\n",
         250,
         150,
         200,
         {"INTERPAL3=2147483647", "CORTEFON3=-50", "SOBRAFON3=4001"}},
    };
    for (const Case& c : cases) {
        WriteIni(VoiceSection(voice_) + "[SINTETIZADOR]\nDIFONES3=NIVEL3\n" + c.keys);
        ::testing::internal::CaptureStderr();
        StartSpeech(3, "");
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(SpeechSettings().PeriodPause, c.period) << c.keys;
        EXPECT_EQ(SpeechSettings().CommaPause, c.comma) << c.keys;
        EXPECT_EQ(SpeechSettings().ColonPause, c.colon) << c.keys;
        for (const std::string& key : c.reported)
            EXPECT_NE(said.find(key + " is outside its range"), std::string::npos) << said;
        if (c.reported.empty()) {
            EXPECT_EQ(said, "") << c.keys;
        }
        FinishSpeech();
    }
    // The longest gap between words is one second (made in whole hundreds of samples).
    WriteIni(VoiceSection(voice_) + "[SINTETIZADOR]\nDIFONES3=NIVEL3\nINTERPAL3=2147483647\n");
    ::testing::internal::CaptureStderr();
    StartSpeech(3, "");
    ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(SpokenRuns(), (Runs{{47, 1200}, {128, 11000}, {180, 499}, {128, 1}}));
}

TEST_F(StartSpeechTest, PromptFoldersEndInABackslash) {
    struct Case {
        std::string given, prompts;
        std::string letters;  // DIRLETRAS as written; the expected folder adds the backslash
    };
    const std::string letters = (voice_ / "letras").string();
    for (const Case& c : {Case{"c:\\x", "c:\\x\\", letters}, Case{"", "", letters},
                          Case{"c:\\y\\", "c:\\y\\", letters + "\\"}}) {
        WriteIni("[TRADUTOR]\ndirLetras=" + c.letters + "\nDIRDIFONES=" +
                 (voice_ / "difones").string() + "\n[SINTETIZADOR]\nDIFONES3=NIVEL3\n");
        StartSpeech(3, c.given);
        EXPECT_EQ(SpeechSettings().PromptFolder, c.prompts) << c.given;
        EXPECT_EQ(SpeechSettings().LetterPromptFolder, letters + "\\") << c.given;
        FinishSpeech();
    }
}

// The fastest level has recordings of its own: its letters folder serves the characters, the
// numbers and the letter prompts at that level only.
TEST_F(StartSpeechTest, ALevelMayHaveItsOwnLettersFolder) {
    const fs::path own = voice_ / "letras5";
    fs::create_directories(own);
    fs::copy_file(voice_ / "letras" / "_97.wav", own / "_97.wav");
    WriteIni(VoiceSection(voice_) +
             "[SINTETIZADOR]\nDIFONES3=NIVEL3\nDIFONES5=NIVEL5\nDIRLETRAS5=" + own.string() + "\n");
    for (int level : {5, 3}) {
        StartSpeech(level, "");
        const std::string folder = (level == 5 ? own : voice_ / "letras").string() + "\\";
        EXPECT_EQ(LettersFolder(), folder) << level;
        EXPECT_EQ(SpeechSettings().LetterPromptFolder, folder) << level;
        FinishSpeech();
    }
}

// No external engine is part of this build, so every kind fails to start; the diphone
// synthesizer then speaks, and the kind asked for is still remembered.
TEST_F(StartSpeechTest, ExternalVoiceThatDoesNotStartLeavesTheDiphoneVoice) {
    // No engine data for type 3 in this folder, and no speech server for type 54.
    ::setenv("SPEECHD_ADDRESS", "unix_socket:/nonexistent/speechd.sock", 1);
    for (const char* kind : {"3", "54"}) {
        WriteIni(VoiceSection(voice_) + "SAPI=1\n[SERVFALA]\nVOZ=2\nVELOCIDADE=15\nTIPOSAPI=" +
                 kind + "\n[SINTETIZADOR]\nDIFONES3=NIVEL3\n");
        StartSpeech(3, "");
        EXPECT_FALSE(SpeechSettings().VoiceEngineActive) << kind;
        EXPECT_EQ(SpeechSettings().VoiceEngineKind, std::stoi(kind));
        EXPECT_EQ(SpokenRuns(), kWhole) << kind;
        FinishSpeech();
    }
    ::unsetenv("SPEECHD_ADDRESS");
}

TEST_F(StartSpeechTest, ExternalVoiceThatStartsTakesTheText) {
    for (const char* kind : {"4", "5"}) {  // espeak-ng, in the process
        WriteIni(VoiceSection(voice_) + "SAPI=1\n[SERVFALA]\nVOZ=1\nTIPOSAPI=" + kind +
                 "\n[SINTETIZADOR]\nDIFONES3=NIVEL3\n");
        StartSpeech(3, "");
        EXPECT_TRUE(SpeechSettings().VoiceEngineActive) << kind;
        FinishSpeech();
        EXPECT_FALSE(SpeechSettings().VoiceEngineActive) << kind;
    }
}

TEST_F(StartSpeechTest, FinishingTwiceIsHarmlessAndSpeechStartsAgain) {
    WriteIni(VoiceSection(voice_) + "[SINTETIZADOR]\nDIFONES3=NIVEL3\n");
    StartSpeech(3, "");
    FinishSpeech();
    FinishSpeech();
    EXPECT_TRUE(SpokenRuns().empty());  // a finished synthesizer says nothing
    StartSpeech(3, "");
    EXPECT_EQ(SpokenRuns(), kWhole);
}

// ---- the failure report, through the kelmar-speak program ----

struct SpeakRun {
    int status = -1;
    std::vector<std::string> rows;  // without trailing blanks
    std::string errors;             // standard error
};

SpeakRun RunSpeak(const fs::path& folder, const std::string& ini, const std::string& keys) {
    const char* bin = std::getenv("KELMAR_BIN_DIR");
    EXPECT_NE(bin, nullptr);
    std::ofstream(folder / "KELMAR.INI") << ini;
    std::ofstream(folder / "keys.txt") << keys;
    const fs::path dump = folder / "screen.txt";
    fs::remove(dump);
    const std::string command = "KELMAR_BACKEND=headless KELMAR_WINDIR='" + folder.string() +
                                "' KELMAR_KEYS='" + (folder / "keys.txt").string() +
                                "' KELMAR_SCREEN_DUMP='" + dump.string() + "' '" +
                                std::string(bin ? bin : ".") + "/kelmar-speak' --text ola 2>'" +
                                (folder / "errors.txt").string() + "'";
    const int raw = std::system(command.c_str());
    SpeakRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    for (std::string line : ReadLines(dump)) {
        line.erase(line.find_last_not_of(' ') + 1);
        run.rows.push_back(line);
    }
    std::ifstream errors(folder / "errors.txt");
    run.errors.assign(std::istreambuf_iterator<char>(errors), {});
    return run;
}

struct FailureCase {
    const char* name;
    bool rules;
    std::string database;  // DIFONES3; "-" for no key
    std::string keys;
    int status;
    std::string error, database_row;
};

// A start that fails is never reported as success: after Enter the program ends with status 1.
TEST(StartFailureTest, IsWrittenAndWaitsForEnterBeforeTheProgramEnds) {
    const std::vector<FailureCase> cases{
        {"no database", true, "VOZ", "key Enter\n", 1, "Erro de inicialização: 1",
         "Banco de dados de voz: VOZ"},
        {"no key", true, "-", "key Enter\n", 1, "Erro de inicialização: 1",
         "Banco de dados de voz:"},
        {"long name", true, "NIVEL3XYZ", "text abc\nkey Enter\n", 1, "Erro de inicialização: 1",
         "Banco de dados de voz: NIVEL3XY"},
        {"no rules", false, "NIVEL3", "key Enter\n", 1, "Erro de inicialização: 2",
         "Banco de dados de voz: NIVEL3"},
        // Without Enter the program still waits when the key script runs out.
        {"no enter", true, "VOZ", "text abc\n", 3, "Erro de inicialização: 1",
         "Banco de dados de voz: VOZ"},
    };
    for (const FailureCase& c : cases) {
        std::string tag = c.name;
        for (char& ch : tag) ch = ch == ' ' ? '_' : ch;
        fs::path folder = TestFolder() / ("failure_" + tag);
        fs::remove_all(folder);
        fs::path voice = MakeVoice(folder / "voz", c.rules);
        std::string key = c.database == "-" ? "" : "DIFONES3=" + c.database + "\n";
        SpeakRun run = RunSpeak(folder, VoiceSection(voice) + "[SINTETIZADOR]\n" + key, c.keys);
        EXPECT_EQ(run.status, c.status) << c.name;
        auto error = std::find(run.rows.begin(), run.rows.end(), c.error);
        ASSERT_NE(error, run.rows.end()) << c.name;
        ASSERT_NE(error + 1, run.rows.end()) << c.name;
        EXPECT_EQ(*(error + 1), c.database_row) << c.name;
        EXPECT_EQ(run.rows.front(), c.error) << c.name;  // nothing was written before it
    }
}

// Voice data that cannot serve is refused at the start, naming the file and what is wrong with
// it, on the console (after the two usual lines) and on standard error.
TEST(StartFailureTest, DamagedVoiceDataIsRefusedWithTheFileNamed) {
    std::string noise;
    std::uint32_t seed = 12345;
    for (int i = 0; i < 3000; ++i) {
        seed = seed * 1103515245u + 12345u;
        char c = static_cast<char>(seed >> 24);
        noise += c == '(' ? 'x' : c;  // random bytes, but never a rule's opening bracket
    }
    struct Damage {
        const char* name;
        std::string file;  // under voz
        std::string content;
        int code;
        std::string problem;
        std::string named = "";  // the file the report names, when not the damaged one
    };
    // The one recording of the letters folder, in a format no device plays (24-bit samples).
    std::string wide = diphone_fixture::WaveFile(std::string(300, char(7)));
    wide[34] = 24;
    const std::string noRecording = "Nenhuma gravação utilizável na pasta";
    const std::vector<Damage> cases{
        {"empty index", "difones/NIVEL3.IND", "", 1, "Arquivo vazio"},
        {"random index", "difones/NIVEL3.IND", noise, 1, "Arquivo danificado"},
        {"empty samples", "difones/NIVEL3.DIF", "", 1, "Arquivo vazio"},
        // The index no longer fits the samples: the index is what cannot be used.
        {"short samples", "difones/NIVEL3.DIF", std::string(1000, 'x'), 1, "Arquivo danificado",
         "difones/NIVEL3.IND"},
        {"empty rules", "difones/regras.rgr", "", 2, "Nenhuma regra no arquivo"},
        {"random rules", "difones/regras.rgr", noise, 2, "Nenhuma regra no arquivo"},
        // A letters folder whose only recording cannot be played is no letters folder.
        {"empty recording", "letras/_97.wav", "", 1, noRecording, "letras/"},
        {"random recording", "letras/_97.wav", noise, 1, noRecording, "letras/"},
        {"unplayable recording", "letras/_97.wav", wide, 1, noRecording, "letras/"},
        {"recording without samples", "letras/_97.wav", diphone_fixture::WaveFile(""), 1,
         noRecording, "letras/"},
    };
    for (const Damage& c : cases) {
        std::string tag = c.name;
        for (char& ch : tag) ch = ch == ' ' ? '_' : ch;
        fs::path folder = TestFolder() / ("damaged_" + tag);
        fs::remove_all(folder);
        fs::path voice = MakeVoice(folder / "voz");
        const fs::path damaged = voice / c.file;
        std::ofstream(damaged, std::ios::binary) << c.content;
        SpeakRun run = RunSpeak(folder, VoiceSection(voice) + "[SINTETIZADOR]\nDIFONES3=NIVEL3\n",
                                "key Enter\n");
        EXPECT_EQ(run.status, 1) << c.name;
        ASSERT_GE(run.rows.size(), 3u) << c.name;
        EXPECT_EQ(run.rows[0], "Erro de inicialização: " + std::to_string(c.code)) << c.name;
        EXPECT_EQ(run.rows[1], "Banco de dados de voz: NIVEL3") << c.name;
        EXPECT_EQ(run.rows[2].rfind(c.problem + ": ", 0), 0u) << c.name << ": " << run.rows[2];
        const fs::path named = c.named.empty() ? damaged : voice / c.named;
        EXPECT_NE(run.errors.find(c.problem + ": " + named.string()), std::string::npos)
            << c.name << ": " << run.errors;
    }
}

// Folders are never cut: a voice installed under a deep folder starts.
TEST_F(StartSpeechTest, VoiceUnderADeepFolderStarts) {
    const fs::path deep = TestFolder() / std::string(120, 'p') / "voz";
    fs::path voice = MakeVoice(deep);
    WriteIni(VoiceSection(voice) + "[SINTETIZADOR]\nDIFONES3=NIVEL3\n");
    ASSERT_GT((voice / "difones").string().size(), 120u);
    StartSpeech(3, "");
    EXPECT_EQ(SpokenRuns(), kWhole);
    EXPECT_EQ(SpeechSettings().LetterPromptFolder, (voice / "letras").string() + "\\");
}

TEST(StartFailureTest, SpeakEndsNormallyWhenTheVoiceStarts) {
    fs::path folder = TestFolder() / "failure_none";
    fs::remove_all(folder);
    fs::create_directories(folder);
    fs::path voice = MakeVoice(folder / "voz");
    SpeakRun run = RunSpeak(folder, VoiceSection(voice) + "[SINTETIZADOR]\nDIFONES3=NIVEL3\n", "");
    EXPECT_EQ(run.status, 0);
    for (const std::string& row : run.rows) EXPECT_EQ(row.find("Erro"), std::string::npos) << row;
}

}  // namespace
}  // namespace speechtest
