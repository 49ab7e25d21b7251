// The kelmar-readline program run as the user would, on the headless backend with the voice data
// the build produced: a key script in, and out the answer, the last screen, the clipboard and what
// was heard, as a list of sounds.
#pragma once
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace editortest {

namespace fs = std::filesystem;

inline std::string ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

inline std::string WithoutTrailingBlanks(const std::string& text) {
    return text.substr(0, text.find_last_not_of(' ') + 1);
}

// What the audio log says was heard, one entry per sound: a recording by its name ("_97",
// "_DEL"), "beep", "click" or "speech" (anything else made in memory: the diphone voice, the
// number words), each followed by "reset" when its playing was cut.
inline std::string SoundName(const std::string& file, const std::vector<std::string>& blocks) {
    if (!file.empty()) return file;
    if (blocks == std::vector<std::string>{"512"}) return "beep";
    if (blocks == std::vector<std::string>{"256"}) return "click";
    return "speech";
}

inline std::vector<std::string> SoundsOf(const std::vector<std::string>& log) {
    std::vector<std::string> sounds;
    std::string file;
    std::vector<std::string> blocks;
    bool playing = false, cut = false;
    for (const std::string& line : log) {
        if (line.rfind("file ", 0) == 0) {
            const std::string name = line.substr(line.find_last_of("/\\") + 1);
            file = name.substr(0, name.rfind(".wav"));
        } else if (line.rfind("open ", 0) == 0) {
            playing = true;
        } else if (line.rfind("block ", 0) == 0) {
            blocks.push_back(line.substr(6));
        } else if (line == "reset") {
            if (!playing) sounds.push_back("reset");
            cut = playing;
        } else if (line == "close") {
            sounds.push_back(SoundName(file, blocks));
            if (cut) sounds.push_back("reset");
            file.clear();
            blocks.clear();
            playing = cut = false;
        }
    }
    return sounds;
}

// Arguments of kelmar-readline that edit a given text on row 3 with room for `length` characters.
inline std::vector<std::string> EditText(const std::string& text, int length = 40) {
    return {"--text", text, "--column", "1", "--row", "3", "--length", std::to_string(length)};
}

struct EditorRun {
    int status = -1;
    std::string answer;             // standard output without its line end
    std::vector<std::string> rows;  // the 25 screen rows, without trailing blanks
    std::string cursor;             // "cursor COL ROW"
    std::string clipboard;
    std::vector<std::string> log;  // the audio log
    std::vector<std::string> sounds;
};

class LineEditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) c = c == '/' ? '_' : c;
        folder_ = fs::temp_directory_path() / ("editor_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }

    static fs::path ShareFolder() {
        const char* share = std::getenv("KELMAR_SHARE_DIR");
        return share ? share : "";
    }

    // The built KELMAR.INI with these lines added to section [KELMAR], and `replace` pairs of
    // whole lines swapped.
    void WriteIni(const std::string& kelmarLines,
                  const std::vector<std::pair<std::string, std::string>>& replace) {
        std::string ini = ReadFile(ShareFolder() / "KELMAR.INI");
        ASSERT_NE(ini.find("[KELMAR]\n"), std::string::npos);
        ini.replace(ini.find("[KELMAR]\n"), 9, "[KELMAR]\n" + kelmarLines);
        for (const auto& [from, to] : replace) {
            ASSERT_NE(ini.find(from + "\n"), std::string::npos) << from;
            ini.replace(ini.find(from + "\n"), from.size(), to);
        }
        std::ofstream(folder_ / "KELMAR.INI", std::ios::binary) << ini;
    }

    // Runs kelmar-readline with the arguments (each quoted here) and the key script; `environment`
    // is put before the command ("NAME=VALUE ").
    EditorRun Run(const std::string& script, const std::vector<std::string>& arguments = {},
                  const std::string& environment = "") {
        if (!fs::exists(folder_ / "KELMAR.INI")) WriteIni("", {});
        for (const char* output : {"screen.txt", "clip.txt", "audio.txt", "answer.txt"})
            fs::remove(folder_ / output);
        std::ofstream(folder_ / "keys.txt") << script;
        const char* bin = std::getenv("KELMAR_BIN_DIR");
        std::string command = "cd '" + folder_.string() + "' && " + environment +
                              "KELMAR_BACKEND=headless KELMAR_WINDIR=. KELMAR_KEYS=keys.txt "
                              "KELMAR_SCREEN_DUMP=screen.txt KELMAR_CLIPBOARD_DUMP=clip.txt "
                              "KELMAR_AUDIO_LOG=audio.txt '" +
                              std::string(bin ? bin : ".") + "/kelmar-readline'";
        for (const std::string& a : arguments) command += " '" + a + "'";
        command += " >answer.txt 2>errors.txt";
        const int raw = std::system(command.c_str());
        EditorRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        const std::string answer = ReadFile(folder_ / "answer.txt");
        run.answer = answer.substr(0, answer.find('\n'));
        for (const std::string& line : SplitLines(ReadFile(folder_ / "screen.txt"))) {
            if (line.rfind("cursor ", 0) == 0) {
                run.cursor = line;
            } else {
                run.rows.push_back(WithoutTrailingBlanks(line));
            }
        }
        run.clipboard = ReadFile(folder_ / "clip.txt");
        run.log = SplitLines(ReadFile(folder_ / "audio.txt"));
        run.sounds = SoundsOf(run.log);
        return run;
    }

    fs::path folder_;
};

// The sounds in `sounds` that are one of `kinds`, in order.
inline std::vector<std::string> Only(const std::vector<std::string>& sounds,
                                     const std::vector<std::string>& kinds) {
    std::vector<std::string> kept;
    for (const std::string& s : sounds)
        for (const std::string& k : kinds)
            if (s == k) kept.push_back(s);
    return kept;
}

}  // namespace editortest
