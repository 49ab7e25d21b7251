// Time from a screen review key to the first block of its sound reaching the sound device, in
// headless mode with the audio log and the capture on. A second thread plays the user: it posts
// a key to the console window, then watches the audio log for the first block written after
// it, and waits for the sound to end before the next key. Goal: under 20 ms.
//
//   review_latency [SHARE_FOLDER]   (default: KELMAR_SHARE_DIR, else share/kelmar beside bin/)
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "crt/crt.h"
#include "platform/os/messages.h"
#include "platform/window/keys.h"
#include "programs/units.h"
#include "review/screen_review.h"
#include "speech/config.h"
#include "speech/startup.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr int kRounds = 40;                             // presses of each key
constexpr auto kQuiet = std::chrono::milliseconds(60);  // the sound of a key is over
constexpr auto kGiveUp = std::chrono::seconds(2);

struct ReviewKey {
    const char* name;
    std::uint32_t message;  // kMsgChar or kMsgKeyDown
    std::uintptr_t value;
};

// Each is heard at once: a character, the word after the position, the row.
const ReviewKey kKeys[] = {
    {"Right (a character recording)", plat::kMsgKeyDown, plat::kKeyRight},
    {"F1 (the next word, synthesized)", plat::kMsgKeyDown, plat::kKeyF1},
    {"Space (the row, word by word)", plat::kMsgChar, ' '},
};

std::uintmax_t SizeOf(const fs::path& path) {
    std::error_code error;
    const std::uintmax_t size = fs::file_size(path, error);
    return error ? 0 : size;
}

// True when a "block" line was appended after `from` bytes.
bool BlockAfter(const fs::path& log, std::uintmax_t from) {
    std::ifstream in(log, std::ios::binary);
    in.seekg(static_cast<std::streamoff>(from));
    for (std::string line; std::getline(in, line);)
        if (line.rfind("block ", 0) == 0) return true;
    return false;
}

void WaitForQuiet(const fs::path& log) {
    std::uintmax_t size = SizeOf(log);
    auto still = Clock::now();
    while (Clock::now() - still < kQuiet) {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        const std::uintmax_t now = SizeOf(log);
        if (now != size) {
            size = now;
            still = Clock::now();
        }
    }
}

void Press(const ReviewKey& key) {
    plat::PostMessage(ConsoleWindowHandle(), key.message, key.value, 0);
    if (key.message == plat::kMsgKeyDown)
        plat::PostMessage(ConsoleWindowHandle(), plat::kMsgKeyUp, key.value, 0);
}

// Milliseconds from the key to its first block, or a negative figure when none came.
double TimeOneKey(const ReviewKey& key, const fs::path& log) {
    WaitForQuiet(log);
    const std::uintmax_t from = SizeOf(log);
    const auto start = Clock::now();
    Press(key);
    while (!BlockAfter(log, from)) {
        if (Clock::now() - start > kGiveUp) return -1;
        std::this_thread::yield();
    }
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Figures {
    std::vector<double> ms;
    int missed = 0;
};

void PlayUser(const fs::path& log, std::vector<Figures>& figures) {
    for (int round = 0; round < kRounds; ++round) {
        for (std::size_t k = 0; k < std::size(kKeys); ++k) {
            const double ms = TimeOneKey(kKeys[k], log);
            if (ms < 0) {
                ++figures[k].missed;
            } else {
                figures[k].ms.push_back(ms);
            }
        }
        // Back to the start of the row, so that Right and F1 always find a word.
        Press({"Home", plat::kMsgKeyDown, plat::kKeyHome});
    }
    WaitForQuiet(log);
    Press({"Esc", plat::kMsgChar, 27});
}

void Report(const std::vector<Figures>& figures) {
    std::printf("screen review: key to the first block of its sound (headless, capture on)\n");
    for (std::size_t k = 0; k < figures.size(); ++k) {
        std::vector<double> ms = figures[k].ms;
        std::sort(ms.begin(), ms.end());
        if (ms.empty()) {
            std::printf("  %-34s no sound heard\n", kKeys[k].name);
            continue;
        }
        std::printf(
            "  %-34s median %6.2f ms  90%% %6.2f ms  worst %6.2f ms  (%zu keys, %d silent)"
            "  goal < 20 ms\n",
            kKeys[k].name, ms[ms.size() / 2], ms[ms.size() * 9 / 10], ms.back(), ms.size(),
            figures[k].missed);
    }
}

fs::path ShareFolder(int argc, char** argv) {
    if (argc > 1) return argv[1];
    if (const char* share = std::getenv("KELMAR_SHARE_DIR"); share && *share) return share;
    return fs::canonical("/proc/self/exe").parent_path().parent_path() / "share" / "kelmar";
}

void PutScreen() {
    const std::string row = "Nome do arquivo: relatorio.txt  casa bonita janela amarela CPF";
    for (int r = 1; r <= 25; ++r) {
        MoveCursor(1, r);
        WriteToScreen(reinterpret_cast<const std::uint8_t*>(row.data()),
                      static_cast<std::uint16_t>(row.size()));
    }
    MoveCursor(1, 1);
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path folder =
        fs::temp_directory_path() / ("review_latency_" + std::to_string(getpid()));
    fs::create_directories(folder);
    fs::copy_file(ShareFolder(argc, argv) / "KELMAR.INI", folder / "KELMAR.INI");
    const fs::path log = folder / "audio.log";
    ::setenv("KELMAR_BACKEND", "headless", 1);
    ::setenv("KELMAR_WINDIR", folder.c_str(), 1);
    ::setenv("KELMAR_AUDIO_LOG", log.c_str(), 1);
    ::setenv("KELMAR_AUDIO_CAPTURE", (folder / "capture.wav").c_str(), 1);
    ::unsetenv("KELMAR_KEYS");
    StartUnits();
    ClearScreen();
    StartSpeech(0, ReadConfigValue("MUTAGRAF", "DIRMUTAGRAF"));
    PutScreen();
    std::vector<Figures> figures(std::size(kKeys));
    std::thread user(PlayUser, log, std::ref(figures));
    ScreenReview();
    user.join();
    Report(figures);
    fs::remove_all(folder);
    return 0;
}
