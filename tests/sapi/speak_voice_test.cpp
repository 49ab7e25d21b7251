// kelmar-speak run as a user would with "SAPI" on and "TIPOSAPI" 5: espeak-ng speaks the text, the
// audio log names what it said and the capture holds its sound.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>

#include "tests/speech/speech_fixture.h"

namespace {

namespace fs = std::filesystem;

// The shipped configuration with the external voice switched on.
void WriteIniWithVoice(const fs::path& folder, int engineType) {
    // Copies the shipped KELMAR.INI line by line. The lines starting "SAPI=" and "TIPOSAPI=" are
    // rewritten, and if the file has no such line, none is added.
    std::ifstream in(fs::path(std::getenv("KELMAR_SHARE_DIR")) / "KELMAR.INI");
    std::ofstream out(folder / "KELMAR.INI");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("SAPI=", 0) == 0) line = "SAPI=S";
        if (line.rfind("TIPOSAPI=", 0) == 0) line = "TIPOSAPI=" + std::to_string(engineType);
        out << line << "\n";
    }
}

int RunSpeak(const fs::path& folder, const std::string& text, const std::string& env = "") {
    // Any extra variables in env go at the front of the shell command. Standard error is
    // discarded, and the sound goes to heard.wav and the log to audio.log in the folder.
    std::string command = env + " KELMAR_BACKEND=headless KELMAR_WINDIR='" + folder.string() +
                          "' KELMAR_AUDIO_LOG='" + (folder / "audio.log").string() +
                          "' KELMAR_AUDIO_CAPTURE='" + (folder / "heard.wav").string() + "' '" +
                          std::getenv("KELMAR_BIN_DIR") + "/kelmar-speak' --text '" + text +
                          "' 2>/dev/null";
    int raw = std::system(command.c_str());
    // Returns the program's exit status, or -1 when it did not exit normally, for example when it
    // was killed by a signal.
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

class SpeakWithVoice : public ::testing::Test {
protected:
    void SetUp() override {
        // The folder is named after the process id, so separate test runs do not share files.
        folder = fs::temp_directory_path() / ("speak_voice_" + std::to_string(::getpid()));
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
    void TearDown() override { fs::remove_all(folder); }
    double SecondsHeard() const {
        // Assumes 16-bit mono at 22050 samples per second after a 44-byte header. A file of 88244
        // bytes gives (88244 - 44) / 44100 = 2.0 seconds.
        return static_cast<double>(fs::file_size(folder / "heard.wav") - 44) / (2 * 22050);
    }
    fs::path folder;
};

TEST_F(SpeakWithVoice, EspeakSpeaksTheTextThroughTheSapi5Voice) {
    WriteIniWithVoice(folder, 5);
    ASSERT_EQ(RunSpeak(folder, "Bom dia, tudo bem?"), 0);
    std::vector<std::string> log = speechtest::ReadLines(folder / "audio.log");
    EXPECT_EQ(speechtest::LinesStarting(log, {"voice"}),
              std::vector<std::string>{"voice Bom dia, tudo bem?"});
    // The diphone voice said nothing: no wave device blocks.
    EXPECT_TRUE(speechtest::LinesStarting(log, {"block"}).empty());
    std::vector<std::uint8_t> wav = speechtest::ReadBytes(folder / "heard.wav");
    // 44 + 22050 bytes is the header plus 11025 samples, which is half a second.
    ASSERT_GT(wav.size(), 44u + 22050u);  // more than half a second at 22050 per second
    int loud = 0;
    // Counts samples louder than 2000 either way. More than 1000 of them shows real speech, not a
    // click.
    for (std::size_t i = 44; i + 1 < wav.size(); i += 2)
        loud += std::abs(static_cast<std::int16_t>(wav[i] | (wav[i + 1] << 8))) > 2000;
    EXPECT_GT(loud, 1000);
}

TEST_F(SpeakWithVoice, AKeyCutsTheVoice) {
    const std::string text =
        "Esta frase comprida deveria durar muitos segundos, mas uma tecla corta a voz no meio "
        "do caminho, antes do fim, sem esperar nada.";
    WriteIniWithVoice(folder, 5);
    // The first run, in real time with no key, measures the whole length of the text, which must
    // be over 5 seconds.
    ASSERT_EQ(RunSpeak(folder, text, "KELMAR_REALTIME=1"), 0);
    double whole = SecondsHeard();
    EXPECT_GT(whole, 5.0);
    // The key script waits 300 before pressing "a". The cut run must then stop under 1.5 seconds.
    std::ofstream(folder / "keys.txt") << "wait 300\nkey a\n";
    ASSERT_EQ(
        RunSpeak(folder, text, "KELMAR_REALTIME=1 KELMAR_KEYS=" + (folder / "keys.txt").string()),
        0);
    EXPECT_LT(SecondsHeard(), 1.5) << "of " << whole;
}

TEST_F(SpeakWithVoice, AVoiceThatCannotStartLeavesTheDiphoneVoice) {
    WriteIniWithVoice(folder, 54);  // speech-dispatcher, with no server to reach
    ASSERT_EQ(RunSpeak(folder, "bom dia", "SPEECHD_ADDRESS=unix_socket:/nonexistent/s.sock"), 0);
    std::vector<std::string> log = speechtest::ReadLines(folder / "audio.log");
    EXPECT_TRUE(speechtest::LinesStarting(log, {"voice"}).empty());
    // No "voice" line but some "block" lines: the diphone voice spoke in place of the voice that
    // could not start.
    EXPECT_FALSE(speechtest::LinesStarting(log, {"block"}).empty());
}

}  // namespace
