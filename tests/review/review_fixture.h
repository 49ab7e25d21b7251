// Runs review_probe in headless mode on a known screen with a key script, and reads back what
// was heard (the audio log, as a list of sounds), where review ended, and the clipboard.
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

namespace reviewtest {

namespace fs = std::filesystem;

struct ReviewRun {
    int status = -1;
    std::vector<std::string> sounds;   // "beep", "click", "speech", "'c'" or "prompt NAME"
    std::vector<std::string> reports;  // per review: "review ROW COLUMN|cursor COL ROW|screen .."
    std::string clipboard;             // UTF-8
};

struct ReviewSetup {
    std::vector<std::string> screen;   // Windows-1252 rows, from row 1
    std::vector<std::string> colours;  // background per cell, hexadecimal; "." leaves it
    int column = 1, row = 1;           // the console cursor when review is entered
    int calls = 1;                     // reviews entered one after the other
    std::string keys;                  // key script
    std::string environment;           // extra variables for the run ("NAME=VALUE ...")
};

inline std::string ReadText(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

inline std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// What a character recording's file name says: "_65.wav" is 'A'.
inline std::string FileSound(const std::string& path) {
    // The folders come from KELMAR.INI and may end in a backslash.
    std::string name = path.substr(path.find_last_of("/\\") + 1);
    name = name.substr(0, name.rfind('.'));
    if (name.size() > 1 && name[0] == '_' && std::isdigit(static_cast<unsigned char>(name[1]))) {
        return "'" + std::string(1, static_cast<char>(std::stoi(name.substr(1)))) + "'";
    }
    return "prompt " + name;
}

// The audio log as sounds. A recording is one file line and its one block; a block of its own
// is the beep (512 bytes), the click (256 bytes) or synthetic speech, whose blocks in a row
// count as one "speech".
inline std::vector<std::string> Sounds(const std::vector<std::string>& log) {
    std::vector<std::string> sounds;
    bool fileBlockDue = false;
    for (const std::string& line : log) {
        if (line.rfind("file ", 0) == 0) {
            sounds.push_back(FileSound(line.substr(5)));
            fileBlockDue = true;
        } else if (line.rfind("block ", 0) == 0) {
            if (fileBlockDue) {
                fileBlockDue = false;
                continue;
            }
            const std::string bytes = line.substr(6);
            std::string sound = bytes == "512" ? "beep" : bytes == "256" ? "click" : "speech";
            if (sound == "speech" && !sounds.empty() && sounds.back() == "speech") continue;
            sounds.push_back(sound);
        }
    }
    return sounds;
}

inline std::string Joined(const std::vector<std::string>& words, std::size_t from = 0,
                          std::size_t count = std::string::npos) {
    std::string text;
    for (std::size_t i = from; i < words.size() && i - from < count; ++i)
        text += (text.empty() ? "" : " ") + words[i];
    return text;
}

struct EditorRun {
    int status = -1;
    std::string answer;  // what kelmar-readline wrote on standard output
    std::string screen;  // the screen dump, cursor line included
    std::vector<std::string> sounds;
};

class ReviewTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        for (char& c : name) c = c == '/' ? '_' : c;
        folder_ = fs::temp_directory_path() / ("review_" + std::to_string(::getpid()) + "_" + name);
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        const char* share = std::getenv("KELMAR_SHARE_DIR");
        ASSERT_NE(share, nullptr);
        fs::copy_file(fs::path(share) / "KELMAR.INI", folder_ / "KELMAR.INI");
    }
    void TearDown() override { fs::remove_all(folder_); }

    static void WriteRows(const fs::path& path, const std::vector<std::string>& rows) {
        std::ofstream out(path, std::ios::binary);
        for (const std::string& row : rows) out << row << "\n";
    }

    ReviewRun Run(const ReviewSetup& setup) {
        WriteRows(folder_ / "screen.txt", setup.screen);
        WriteRows(folder_ / "colours.txt", setup.colours);
        std::ofstream(folder_ / "keys.txt", std::ios::binary) << setup.keys;
        const fs::path log = folder_ / "audio.log", report = folder_ / "report.txt";
        fs::remove(log);
        const fs::path clipboard = folder_ / "clipboard.txt";
        const std::string f = folder_.string() + "/";
        const std::string command =
            "KELMAR_BACKEND=headless KELMAR_WINDIR='" + f + "' KELMAR_KEYS='" + f +
            "keys.txt' KELMAR_AUDIO_LOG='" + log.string() + "' KELMAR_CLIPBOARD_DUMP='" +
            clipboard.string() + "' " + setup.environment + " '" KELMAR_REVIEW_PROBE "' '" + f +
            "screen.txt' '" + f + "colours.txt' " + std::to_string(setup.column) + " " +
            std::to_string(setup.row) + " " + std::to_string(setup.calls) + " '" + report.string() +
            "' 2>'" + f + "stderr.txt'";
        const int raw = std::system(command.c_str());
        ReviewRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.sounds = Sounds(ReadLines(log));
        const std::vector<std::string> lines = ReadLines(report);
        for (std::size_t i = 0; i + 2 < lines.size(); i += 3)
            run.reports.push_back(lines[i] + "|" + lines[i + 1] + "|" + lines[i + 2]);
        run.clipboard = ReadText(clipboard);
        stderr_ = ReadText(folder_ / "stderr.txt");
        return run;
    }

    // The line editor's program asking one line, with the key script.
    EditorRun RunReadline(const std::string& keys) {
        std::ofstream(folder_ / "keys.txt", std::ios::binary) << keys;
        const std::string f = folder_.string() + "/";
        fs::remove(f + "audio.log");
        const char* bin = std::getenv("KELMAR_BIN_DIR");
        const std::string command = "KELMAR_BACKEND=headless KELMAR_WINDIR='" + f +
                                    "' KELMAR_KEYS='" + f + "keys.txt' KELMAR_AUDIO_LOG='" + f +
                                    "audio.log' KELMAR_SCREEN_DUMP='" + f + "screen.txt' '" +
                                    std::string(bin ? bin : ".") + "/kelmar-readline' >'" + f +
                                    "answer.txt' 2>'" + f + "stderr.txt'";
        const int raw = std::system(command.c_str());
        EditorRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        run.answer = ReadText(f + "answer.txt");
        run.screen = ReadText(f + "screen.txt");
        run.sounds = Sounds(ReadLines(f + "audio.log"));
        stderr_ = ReadText(f + "stderr.txt");
        return run;
    }

    // The sounds between entering review (a beep) and leaving it (two beeps), when the run was
    // one review that ended normally.
    static std::string Heard(const ReviewRun& run) {
        const std::vector<std::string>& s = run.sounds;
        EXPECT_EQ(run.status, 0);
        if (s.size() < 3 || s.front() != "beep" || s[s.size() - 1] != "beep" ||
            s[s.size() - 2] != "beep") {
            ADD_FAILURE() << "review did not begin with a beep and end with two: " << Joined(s);
            return Joined(s);
        }
        return Joined(s, 1, s.size() - 3);
    }

    fs::path folder_;
    std::string stderr_;
};

}  // namespace reviewtest
