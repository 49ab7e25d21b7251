// speak run with the shipped configuration (natural reading on): a sentence with the common signs
// read with no level chosen and at each level, in the diphone voice (the recordings it plays) and
// in espeak-ng (the text the voice is handed), both as the audio log tells.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/cp1252.h"
#include "speak_runner.h"

namespace {

namespace fs = std::filesystem;
using Lines = std::vector<std::string>;

const std::string kSentence = "Sim. N\xC3\xA3o, talvez! Ok? \"a\" 'b' (c) taxa % \xE2\x82\xAC";

class SignLevels : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("sign_levels_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    // The shipped KELMAR.INI, the external voice switched on when `voice`, and these lines of
    // [FALA] appended.
    void WriteIni(bool voice, const std::string& falaLines, bool natural = true) {
        std::ifstream in(fs::path(std::getenv("KELMAR_SHARE_DIR")) / "KELMAR.INI");
        std::ofstream out(folder_ / "KELMAR.INI");
        for (std::string line; std::getline(in, line);) {
            if (voice && line.rfind("SAPI=", 0) == 0) line = "SAPI=S";
            if (voice && line.rfind("TIPOSAPI=", 0) == 0) line = "TIPOSAPI=5";
            if (!natural && line.rfind("LEITURANATURAL=", 0) == 0) line = "LEITURANATURAL=N";
            out << line << "\n";
        }
        if (!falaLines.empty()) out << "\n[FALA]\n" << falaLines << "\n";
    }

    Lines Speak() {
        fs::remove(folder_ / "audio.log");
        const speechtest::SpeakResult result = speechtest::RunSpeakProgram(
            folder_, {"--text " + speechtest::Quoted(kSentence),
                      {{"KELMAR_WINDIR", folder_.string()},
                       {"KELMAR_AUDIO_LOG", (folder_ / "audio.log").string()}}});
        EXPECT_EQ(result.status, 0) << result.errors;
        return speechtest::ReadLines(folder_ / "audio.log");
    }

    // The character recordings the diphone voice played, by their names ("_46").
    Lines Recordings() {
        Lines played;
        for (const std::string& line : speechtest::LinesStarting(Speak(), {"file"})) {
            const std::string name = line.substr(line.find_last_of("/\\") + 1);
            if (name.size() > 1 && name[0] == '_' &&
                std::isdigit(static_cast<unsigned char>(name[1])))
                played.push_back(name.substr(0, name.rfind(".wav")));
        }
        return played;
    }

    // What espeak-ng was handed, in UTF-8.
    std::string VoiceText() {
        const Lines said = speechtest::LinesStarting(Speak(), {"voice"});
        EXPECT_EQ(said.size(), 1u);
        return said.empty() ? "" : said[0].substr(6);
    }

    fs::path folder_;
};

// The recordings of . , ! ? " " ' ' ( ) % € in the sentence's order, kept when `named` says so.
Lines Signs(const std::string& named) {
    const std::pair<char, const char*> order[] = {
        {'.', "_46"},  {',', "_44"},  {'!', "_33"}, {'?', "_63"}, {'"', "_34"}, {'"', "_34"},
        {'\'', "_39"}, {'\'', "_39"}, {'(', "_40"}, {')', "_41"}, {'%', "_37"}, {'E', "_128"}};
    Lines kept;
    for (const auto& [sign, recording] : order)
        if (named.find(sign) != std::string::npos) kept.push_back(recording);
    return kept;
}

TEST_F(SignLevels, DiphoneVoiceSoundsEverySignUntilALevelIsChosen) {
    const std::string all = ".,!?\"'()%E";
    for (bool natural : {true, false}) {
        WriteIni(false, "", natural);
        EXPECT_EQ(Recordings(), Signs(all)) << "natural reading " << natural;
    }
    struct Case {
        const char* level;
        std::string named;
    };
    const Case cases[] = {
        {"NENHUMA", ""}, {"ALGUMA", "%E"}, {"MAIORIA", "!?\"'()%E"}, {"TODA", all}};
    for (const Case& c : cases) {
        WriteIni(false, std::string("PONTUACAO=") + c.level);
        EXPECT_EQ(Recordings(), Signs(c.named)) << c.level;
    }
}

TEST_F(SignLevels, ExternalVoiceGetsSignsAsWrittenUntilALevelNamesThem) {
    WriteIni(true, "");
    EXPECT_EQ(VoiceText(), kSentence);
    struct Case {
        const char* level;
        const char* text;
    };
    const Case cases[] = {
        {"NENHUMA", "Sim. N\xC3\xA3o, talvez! Ok?  a   b   c  taxa    "},
        {"ALGUMA", "Sim. N\xC3\xA3o, talvez! Ok?  a   b   c  taxa por cento euro"},
        {"TODA",
         "Sim ponto. N\xC3\xA3o v\xC3\xADrgula, talvez exclama\xC3\xA7\xC3\xA3o! Ok "
         "interroga\xC3\xA7\xC3\xA3o? aspas a aspas ap\xC3\xB3strofo b ap\xC3\xB3strofo abre "
         "par\xC3\xAAnteses c fecha par\xC3\xAAnteses taxa por cento euro"},
    };
    for (const Case& c : cases) {
        WriteIni(true, std::string("PONTUACAO=") + c.level);
        EXPECT_EQ(VoiceText(), c.text) << c.level;
    }
}

}  // namespace
