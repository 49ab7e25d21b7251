// mutagraf run as a user runs it, headless, with the answers typed by a key script: what is on
// the screen, which prompts are heard and in what order, which files exist afterwards and what
// they hold, and how the program ends.
#pragma once
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "tests/platform/temp_folder.h"

namespace mutagraftest {

namespace fs = std::filesystem;
using Names = std::vector<std::string>;

inline const std::string kTable =
    "; test table\r\n"
    "`a x\r\n"
    "`ab y\r\n"
    "`c\r\n"
    "`q `a remark\r\n";
inline const std::string kInput = "l`ab`c`q\n\x1b`z\r\nend\rs`";
inline const std::string kConverted = "lxb`a\r\n\x1b`z\r\nends`\r\n";

struct ProgramRun {
    int status = -1;
    Names rows;     // screen rows, UTF-8, trailing blanks removed, empty rows at the end dropped
    Names prompts;  // prompt files played from the program's prompt folder, without ".wav"
    std::vector<std::string> played;  // every file played
    std::string stderrText;
};

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override {
        const char* share = std::getenv("KELMAR_SHARE_DIR");
        ASSERT_NE(share, nullptr);
        share_ = share;
        promptFolder_ = share_ + "/mutagraf/";
        work_ = folder_.path() / "work";
        fs::create_directories(work_);
        fs::create_directories(folder_.path() / "kelmar");
        fs::create_directories(folder_.path() / "family");
        WriteIni("SIM");
    }

    // The built configuration, with the family folder and PARIVEL of this test.
    void WriteIni(const std::string& parivel) {
        std::ifstream in(share_ + "/KELMAR.INI");
        std::string ini, line;
        while (std::getline(in, line)) {
            if (line.rfind("PGMKELMAR=", 0) == 0) line = "PGMKELMAR=" + Family().string();
            if (line.rfind("PARIVEL=", 0) == 0) line = "PARIVEL=" + parivel;
            ini += line + "\n";
        }
        fs::create_directories(folder_.path() / "win");
        std::ofstream(folder_.path() / "win" / "KELMAR.INI") << ini;
    }

    fs::path Family() const { return folder_.path() / "family"; }
    std::string Work(const std::string& name) const { return (work_ / name).string(); }
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::ofstream(work_ / name, std::ios::binary) << bytes;
        return Work(name);
    }

    // Each answer is typed and ended with Enter; "<Esc>" presses Esc instead. `limit` is a file
    // size limit in blocks, `wrap` a command the program is run under (setpriv, prlimit).
    std::string Command(const Names& answers, const std::string& limit = "",
                        const std::string& wrap = "") {
        std::string keys;
        for (const std::string& a : answers) {
            keys +=
                a == "<Esc>" ? "key Esc\n" : (a.empty() ? "" : "text " + a + "\n") + "key Enter\n";
        }
        const fs::path dir = folder_.path();
        std::ofstream(dir / "keys.txt") << keys;
        for (const char* old : {"audio.log", "capture.wav", "screen.txt"}) fs::remove(dir / old);
        return (limit.empty() ? "" : "ulimit -f " + limit + "; ") + "cd '" + work_.string() +
               "' && exec env KELMAR_BACKEND=headless KELMAR_WINDIR='" + (dir / "win").string() +
               "' KELMAR_DRIVE_ROOT='" + dir.string() + "' KELMAR_KEYS='" +
               (dir / "keys.txt").string() + "' KELMAR_SCREEN_DUMP='" +
               (dir / "screen.txt").string() + "' KELMAR_AUDIO_LOG='" +
               (dir / "audio.log").string() + "' KELMAR_AUDIO_CAPTURE='" +
               (dir / "capture.wav").string() + "' " + wrap + " '" + std::getenv("KELMAR_BIN_DIR") +
               "/mutagraf' 2>'" + (dir / "stderr.txt").string() + "'";
    }

    ProgramRun Run(const Names& answers, const std::string& limit = "",
                   const std::string& wrap = "") {
        return Finished(std::system(Command(answers, limit, wrap).c_str()));
    }

    // What a run left: its status (-1 when a signal ended it), screen, prompts and errors.
    ProgramRun Finished(int raw) const {
        const fs::path dir = folder_.path();
        ProgramRun run;
        run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        ReadScreen(dir / "screen.txt", run);
        ReadAudioLog(dir / "audio.log", run);
        run.stderrText = ReadWholeFile((dir / "stderr.txt").string());
        return run;
    }

    void ReadScreen(const fs::path& dump, ProgramRun& run) const {
        std::ifstream in(dump);
        std::string line;
        while (std::getline(in, line) && line.rfind("cursor ", 0) != 0) {
            run.rows.push_back(line.substr(0, line.find_last_not_of(' ') + 1));
        }
        while (!run.rows.empty() && run.rows.back().empty()) run.rows.pop_back();
    }

    // A prompt's path is the prompt folder, a backslash and the name.
    void ReadAudioLog(const fs::path& log, ProgramRun& run) const {
        std::ifstream in(log);
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("file ", 0) != 0) continue;
            const std::string path = line.substr(5);
            run.played.push_back(path);
            const std::size_t cut = path.find_last_of("/\\");
            std::string folder = path.substr(0, cut);
            folder.erase(folder.find_last_not_of("/\\") + 1);
            if (folder == share_ + "/mutagraf") {
                const std::string name = path.substr(cut + 1);
                run.prompts.push_back(name.substr(0, name.size() - 4));
            }
        }
    }

    std::set<std::string> WorkFiles() const {
        std::set<std::string> names;
        for (const auto& e : fs::directory_iterator(work_)) names.insert(e.path().filename());
        return names;
    }

    TempFolder folder_;
    std::string share_;
    std::string promptFolder_;
    fs::path work_;
};

}  // namespace mutagraftest
