// kelmar-speak run as a user would, with each external voice set up well or badly: a voice that
// cannot start leaves the diphone voice speaking, and the user is told which voice failed and why,
// once, on the console and on standard error; every voice ends by itself when its speech ends; the
// settings are held to their ranges; the natural reading reaches every voice.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "tests/speech/speak_runner.h"

namespace {

namespace fs = std::filesystem;
using Settings = std::map<std::string, std::string>;  // "SECTION/KEY" -> value

std::string Share() {
    const char* share = std::getenv("KELMAR_SHARE_DIR");
    return share ? share : ".";
}

// The shipped configuration with the external voice on, the given values put in.
void WriteIni(const fs::path& folder, Settings settings) {
    settings.emplace("TRADUTOR/SAPI", "S");
    std::ifstream in(fs::path(Share()) / "KELMAR.INI");
    std::ofstream out(folder / "KELMAR.INI");
    std::string section;
    for (std::string line; std::getline(in, line);) {
        if (!line.empty() && line[0] == '[') section = line.substr(1, line.find(']') - 1);
        const auto equals = line.find('=');
        const auto found = settings.find(section + "/" + line.substr(0, equals));
        if (equals != std::string::npos && found != settings.end()) {
            line = line.substr(0, equals + 1) + found->second;
            settings.erase(found);
        }
        out << line << "\n";
        if (line.empty()) {
            for (auto it = settings.begin(); it != settings.end();) {
                if (it->first.rfind(section + "/", 0) != 0) {
                    ++it;
                    continue;
                }
                out << it->first.substr(section.size() + 1) << "=" << it->second << "\n";
                it = settings.erase(it);
            }
        }
    }
}

std::size_t Count(const std::string& text, const std::string& part) {
    std::size_t n = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

class VoiceSetup : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("voice_setup_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        fs::copy_file(fs::path(Share()) / "kelmar.reg", folder_ / "kelmar.reg");
    }
    void TearDown() override { fs::remove_all(folder_); }

    speechtest::SpeakResult Speak(const std::string& text, const std::string& keys = "",
                                  std::vector<std::pair<std::string, std::string>> env = {}) {
        env.emplace_back("KELMAR_WINDIR", folder_.string());
        env.emplace_back("KELMAR_AUDIO_LOG", (folder_ / "audio.log").string());
        env.emplace_back("KELMAR_AUDIO_CAPTURE", (folder_ / "heard.wav").string());
        env.emplace_back("KELMAR_SCREEN_DUMP", (folder_ / "screen.txt").string());
        env.emplace_back("SPEECHD_ADDRESS", "unix_socket:/nonexistent/s.sock");
        if (!keys.empty()) {
            std::ofstream(folder_ / "keys.txt") << keys;
            env.emplace_back("KELMAR_KEYS", (folder_ / "keys.txt").string());
        }
        return speechtest::RunSpeakProgram(folder_,
                                           {"--text " + speechtest::Quoted(text), std::move(env)});
    }
    // The line editor reading its line (Ctrl+F1) and ending (Enter): its status.
    int ReadLine(const std::string& keys) {
        std::ofstream(folder_ / "keys.txt") << keys;
        const std::string command =
            "timeout 120 env KELMAR_BACKEND=headless SPEECHD_ADDRESS=unix_socket:/nonexistent/s "
            "KELMAR_WINDIR=" +
            speechtest::Quoted(folder_.string()) +
            " KELMAR_KEYS=" + speechtest::Quoted((folder_ / "keys.txt").string()) + " " +
            speechtest::Quoted(std::string(std::getenv("KELMAR_BIN_DIR")) + "/kelmar-readline") +
            " >/dev/null 2>&1";
        const int raw = std::system(command.c_str());
        return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    }
    std::string Log() const { return speechtest::ReadText(folder_ / "audio.log"); }
    std::string Screen() const { return speechtest::ReadText(folder_ / "screen.txt"); }
    double SecondsHeard() const {
        return static_cast<double>(fs::file_size(folder_ / "heard.wav") - 44) / (2 * 22050);
    }
    // The natural-prosody engine plays 16-bit sound at 16000 a second, the diphone voice 8-bit
    // at 11025.
    bool EngineSpoke() const { return Log().find("open 16000 16 1") != std::string::npos; }
    bool DiphoneVoiceSpoke() const { return Log().find("open 11025 8 1") != std::string::npos; }

    fs::path folder_;
};

// Headless, a program that waits for a message no one will post ends with status 3.
TEST_F(VoiceSetup, EveryEngineTypeEndsByItselfWhenItsSpeechEnds) {
    for (const char* type : {"3", "4", "0", "5", "54"}) {
        WriteIni(folder_, {{"SERVFALA/TIPOSAPI", type}});
        const auto start = std::chrono::steady_clock::now();
        const speechtest::SpeakResult run = Speak("7");
        const auto seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_EQ(run.status, 0) << "TIPOSAPI=" << type << ": " << run.errors;
        EXPECT_LT(seconds, 15) << "TIPOSAPI=" << type;
        EXPECT_EQ(ReadLine("text 7\nkey ctrl+F1\nkey Enter\n"), 0) << "TIPOSAPI=" << type;
    }
}

// A broken setup of the natural-prosody engine: the diphone voice speaks, and the reason is
// told once, naming what is wrong.
TEST_F(VoiceSetup, ABrokenEngineSetupFallsBackAndSaysWhy) {
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::ifstream voice(Share() + "/tts/br4", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(voice)), {});
    std::ofstream(folder_ / "short", std::ios::binary) << bytes.substr(0, bytes.size() / 3);
    std::ofstream(folder_ / "random", std::ios::binary) << std::string(5000, '\x5A');
    fs::create_directories(folder_ / "nodata");
    const std::string key = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=";
    auto reg = [&](const std::string& value) { return key + value + "\n"; };
    auto path = [&](const char* name) { return "\"" + (folder_ / name).string() + "\""; };
    struct Case {
        std::string registry;  // empty: the shipped one
        Settings settings;
        const char* why;  // on standard error
    };
    const Case cases[] = {
        {reg(path("missing")), {}, "cannot be opened"},
        {reg(path("short")), {}, "does not match"},
        {reg(path("random")), {}, "not a voice database"},
        {reg("\"" + folder_.string() + "\""), {}, "not a regular file"},
        {reg("\"/dev/zero\""), {}, "not a regular file"},
        {reg(path("fifo")), {}, "not a regular file"},
        {reg("dword:00000001"), {}, "br4: cannot be opened"},
        {reg("\"\""), {}, "tarvel"},
        {"; nothing here\n", {}, "br4: cannot be opened"},
        {"", {{"NOREATTS/MBROLA_DB", "xx9"}}, "xx9: cannot be opened"},
        {"", {{"NOREATTS/DIR", (folder_ / "nodata").string() + "/"}}, "portug.nrl"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.why);
        if (!c.registry.empty()) std::ofstream(folder_ / "kelmar.reg") << c.registry;
        Settings settings = c.settings;
        settings.emplace("SERVFALA/TIPOSAPI", "3");
        WriteIni(folder_, settings);
        const speechtest::SpeakResult run = Speak("bom dia");
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(DiphoneVoiceSpoke()) << Log();
        EXPECT_FALSE(EngineSpoke());
        EXPECT_EQ(Count(run.errors, "could not start"), 1u) << run.errors;
        EXPECT_NE(run.errors.find(c.why), std::string::npos) << run.errors;
        EXPECT_NE(Screen().find("A voz externa n"), std::string::npos) << Screen();
        fs::copy_file(fs::path(Share()) / "kelmar.reg", folder_ / "kelmar.reg",
                      fs::copy_options::overwrite_existing);
    }
    // Set up as shipped, it speaks, and says nothing of a failure.
    WriteIni(folder_, {{"SERVFALA/TIPOSAPI", "3"}});
    const speechtest::SpeakResult run = Speak("bom dia");
    EXPECT_TRUE(EngineSpoke()) << Log();
    EXPECT_EQ(run.errors.find("could not start"), std::string::npos) << run.errors;
}

// With the library missing (the program alone in a folder of its own) the engine cannot start;
// speech-dispatcher without a server is the other voice that fails here.
TEST_F(VoiceSetup, AVoiceWithoutItsLibraryOrServerSaysWhichAndWhy) {
    fs::create_directories(folder_ / "bin");
    fs::copy_file(fs::path(std::getenv("KELMAR_BIN_DIR")) / "kelmar-speak",
                  folder_ / "bin" / "kelmar-speak");
    struct Case {
        const char* type;
        const char* why;
    };
    for (const Case& c : {Case{"3", "libmbrola.so cannot be loaded"},
                          Case{"54", "speech-dispatcher (SAPI 5): its speech library"}}) {
        WriteIni(folder_, {{"SERVFALA/TIPOSAPI", c.type}});
        const std::string bin = std::getenv("KELMAR_BIN_DIR");
        ::setenv("KELMAR_BIN_DIR", (folder_ / "bin").c_str(), 1);
        const speechtest::SpeakResult run = Speak("bom dia");
        ::setenv("KELMAR_BIN_DIR", bin.c_str(), 1);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(DiphoneVoiceSpoke()) << c.type;
        EXPECT_EQ(Count(run.errors, "could not start"), 1u) << run.errors;
        EXPECT_NE(run.errors.find(c.why), std::string::npos) << run.errors;
    }
}

// A word without a blank gets its pitch at its start only; the engine still speaks it as it is
// made, and a key cuts it at once.
TEST_F(VoiceSetup, AKeyCutsTheEngineInAVeryLongWord) {
    WriteIni(folder_, {{"SERVFALA/TIPOSAPI", "3"}});
    const auto start = std::chrono::steady_clock::now();
    const speechtest::SpeakResult run =
        Speak(std::string(60000, 'x'), "wait 500\nkey a\n", {{"KELMAR_REALTIME", "1"}});
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(EngineSpoke());
    EXPECT_GT(SecondsHeard(), 0.2);
    EXPECT_LT(SecondsHeard(), 2.5);
    EXPECT_LT(seconds, 6);
}

// Speed and pitch of [SERVFALA] are held to what each voice documents, and so is a number too
// big for any number; each is said on standard error.
TEST_F(VoiceSetup, VoiceSettingsAreHeldToTheirRanges) {
    struct Case {
        Settings settings;
        const char* said;
    };
    const Case cases[] = {
        {{{"SERVFALA/TIPOSAPI", "3"}, {"SERVFALA/VELOCIDADE", "-2147483648"}},
         "VELOCIDADE=-2147483648 is outside its range 0 to 10; 0 is used"},
        {{{"SERVFALA/TIPOSAPI", "3"}, {"SERVFALA/VELOCIDADE", "-99999999999"}},
         "VELOCIDADE=-99999999999 is outside its range 0 to 10; 0 is used"},
        {{{"SERVFALA/TIPOSAPI", "3"}, {"SERVFALA/TOM", "99999999999"}},
         "TOM=99999999999 is outside its range -11 to 11; 11 is used"},
        {{{"SERVFALA/TIPOSAPI", "4"}, {"SERVFALA/VELOCIDADE", "-5"}},
         "VELOCIDADE=-5 is outside its range 0 to 450 words per minute; 0 is used"},
        {{{"SERVFALA/TIPOSAPI", "4"}, {"SERVFALA/TOM", "-1"}},
         "TOM=-1 is outside its range 0 to 100; 0 is used"},
        {{{"SERVFALA/TIPOSAPI", "5"}, {"SERVFALA/VELOCIDADE", "-11"}},
         "VELOCIDADE=-11 is outside its range -10 to 10; -10 is used"},
    };
    for (const Case& c : cases) {
        WriteIni(folder_, c.settings);
        const speechtest::SpeakResult run = Speak("Bom dia, tudo bem?");
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_EQ(Count(run.errors, c.said), 1u) << run.errors;
        EXPECT_LT(SecondsHeard(), 5) << c.said;
    }
}

// The natural reading comes before every voice: the engine in its front end, the others in the
// speech services, so that espeak-ng is not given "14h30" or "R$ 1.250,50".
TEST_F(VoiceSetup, TheNaturalReadingReachesTheExternalVoices) {
    for (const char* type : {"5", "4"}) {
        WriteIni(folder_, {{"SERVFALA/TIPOSAPI", type}});
        const speechtest::SpeakResult run = Speak("Chego 14h30 com R$ 1.250,50.");
        EXPECT_EQ(run.status, 0) << run.errors;
        const std::string log = Log();
        EXPECT_NE(log.find("voice Chego"), std::string::npos) << log;
        EXPECT_NE(log.find("horas"), std::string::npos) << log;
        EXPECT_NE(log.find("reais"), std::string::npos) << log;
        EXPECT_EQ(log.find("14h30"), std::string::npos) << log;
        WriteIni(folder_, {{"SERVFALA/TIPOSAPI", type}, {"SERVFALA/LEITURANATURAL", "N"}});
        Speak("Chego 14h30.");
        EXPECT_NE(Log().find("voice Chego 14h30."), std::string::npos) << Log();
    }
}

// The audio log tells about this run only, also when the run plays nothing.
TEST_F(VoiceSetup, TheAudioLogIsStartedAfreshByARunThatPlaysNothing) {
    WriteIni(folder_, {{"TRADUTOR/SAPI", "N"}});
    std::ofstream(folder_ / "audio.log") << "block 11025 8 1 from an earlier run\n";
    const speechtest::SpeakResult run = Speak("   ");
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_EQ(Log(), "");
}

}  // namespace
