// The whole program started once per test process on the headless backend, with a private
// Windows folder (KELMAR.INI), small generated wave files, and the audio log of each test.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "crt/crt.h"
#include "platform/os/messages.h"
#include "programs/units.h"
#include "speech/wave.h"

namespace speechtest {

namespace fs = std::filesystem;

// Writes the low `bytes` bytes of `value`, least significant first: 11025 in 2 bytes gives 0x11
// then 0x2B.
inline void PutLe(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Exactly four characters go in, with no terminator, so `id` needs at least four.
inline void PutId(std::vector<std::uint8_t>& out, const char* id) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(id[i]));
}

// The defaults describe 8-bit mono at 11025 Hz. A formatSize above 16 pads the format body with
// zeros, and one below 16 cuts it short. The chunksBefore are placed between the format chunk and
// the data chunk.
struct WaveLayout {
    int rate = 11025, bits = 8, channels = 1;
    std::uint32_t formatSize = 16;
    std::vector<std::pair<std::string, std::uint32_t>> chunksBefore;  // id and size, zero-filled
};

// A RIFF/WAVE image whose data chunk holds `data`.
inline std::vector<std::uint8_t> WaveImage(const std::vector<std::uint8_t>& data,
                                           const WaveLayout& layout = {}) {
    std::vector<std::uint8_t> out;
    PutId(out, "RIFF");
    // The RIFF size is left as zero here and patched at the end, once the whole length is known.
    PutLe(out, 0, 4);
    PutId(out, "WAVE");
    PutId(out, "fmt ");
    PutLe(out, layout.formatSize, 4);
    // Block align is the channel count times whole bytes per sample, and the byte rate is that
    // times the rate: 1 and 11025 for the defaults.
    std::uint32_t align = static_cast<std::uint32_t>(layout.channels * (layout.bits / 8));
    std::vector<std::uint8_t> body;
    PutLe(body, 1, 2);
    PutLe(body, static_cast<std::uint32_t>(layout.channels), 2);
    PutLe(body, static_cast<std::uint32_t>(layout.rate), 4);
    PutLe(body, align * static_cast<std::uint32_t>(layout.rate), 4);
    PutLe(body, align, 2);
    PutLe(body, static_cast<std::uint32_t>(layout.bits), 2);
    // The body is grown or cut to the declared size, so the chunk's length field and its bytes
    // agree.
    body.resize(layout.formatSize, 0);
    for (std::uint8_t b : body) out.push_back(b);
    for (const auto& [id, size] : layout.chunksBefore) {
        PutId(out, id.c_str());
        PutLe(out, size, 4);
        out.resize(out.size() + size, 0);
    }
    PutId(out, "data");
    PutLe(out, static_cast<std::uint32_t>(data.size()), 4);
    for (std::uint8_t b : data) out.push_back(b);
    // The RIFF size counts everything after its own eight bytes. For 3000 default samples the
    // image is 12 + 24 + 8 + 3000 = 3044 bytes, and the field holds 3036.
    std::uint32_t riff = static_cast<std::uint32_t>(out.size() - 8);
    for (int i = 0; i < 4; ++i) out[4 + i] = static_cast<std::uint8_t>(riff >> (8 * i));
    return out;
}

// Eight-bit wave samples are unsigned with 128 as silence, so the default 200 gives a steady
// non-silent block.
inline std::vector<std::uint8_t> Samples(std::size_t count, std::uint8_t value = 200) {
    return std::vector<std::uint8_t>(count, value);
}

inline void WriteBytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // Parent folders are made first, so a path under a new folder such as "waves" works.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A missing file gives an empty list rather than an error.
inline std::vector<std::string> ReadLines(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Only the lines of the log that start with one of the given words.
inline std::vector<std::string> LinesStarting(const std::vector<std::string>& lines,
                                              const std::vector<std::string>& words) {
    // A line is kept when it equals a word or starts with the word and a blank, so "block" does
    // not match "blocks". Log order is kept, and a line matching several words would be kept once
    // per word.
    std::vector<std::string> kept;
    for (const std::string& line : lines)
        for (const std::string& w : words)
            if (line.rfind(w + " ", 0) == 0 || line == w) kept.push_back(line);
    return kept;
}

inline fs::path TestFolder() {
    // The process id keeps test processes running side by side out of each other's folders.
    return fs::temp_directory_path() / ("speech_test_" + std::to_string(::getpid()));
}

class SpeechTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The static lambda runs once per process even though every suite calls this.
        // KELMAR_WINDIR must be set before StartUnits so the units read this folder's KELMAR.INI.
        // The key and realtime variables are cleared so the caller's environment cannot steer the
        // run.
        static const bool started = [] {
            fs::create_directories(TestFolder());
            ::setenv("KELMAR_WINDIR", TestFolder().c_str(), 1);
            ::unsetenv("KELMAR_KEYS");
            ::unsetenv("KELMAR_REALTIME");
            StartUnits();
            ClearScreen();  // opens the console window, which receives keys and notifications
            return true;
        }();
        (void)started;
    }

    // Keys left by an earlier test are drained, any playing wave is stopped and the switches are
    // reset, so each test starts from the same state.
    void SetUp() override {
        while (KeyAvailable()) ReadKeyCode();
        StopWave();
        WaveOutputSwitches() = WaveSwitches{};
        const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(test->test_suite_name()) + "." + test->name() + ".log";
        // Parameterised test names contain '/', which would otherwise turn the log name into a
        // path inside a folder that does not exist.
        for (char& c : name)
            if (c == '/') c = '_';
        log_ = TestFolder() / name;
        // The old log is removed so Log() sees only this test's lines.
        fs::remove(log_);
        ::setenv("KELMAR_AUDIO_LOG", log_.c_str(), 1);
        ::unsetenv("KELMAR_AUDIO_CAPTURE");
        ::unsetenv("KELMAR_AUDIO_BUSY");
    }

    void TearDown() override {
        // Playback is stopped and the log variables cleared, so sound after the test is not
        // written into this test's log.
        StopWave();
        ::unsetenv("KELMAR_AUDIO_LOG");
        ::unsetenv("KELMAR_AUDIO_CAPTURE");
    }

    std::vector<std::string> Log() const { return ReadLines(log_); }
    std::vector<std::string> Blocks() const { return LinesStarting(Log(), {"block"}); }

    static void TypeKey(char c) {
        // The byte cast keeps characters above 127 positive in the message's parameter.
        plat::PostMessage(ConsoleWindowHandle(), plat::kMsgChar, static_cast<std::uint8_t>(c), 0);
    }

    static fs::path WaveFile(const std::string& name, const std::vector<std::uint8_t>& data,
                             const WaveLayout& layout = {}) {
        // Waves go under a "waves" folder, which WriteBytes creates on first use.
        fs::path path = TestFolder() / "waves" / name;
        WriteBytes(path, WaveImage(data, layout));
        return path;
    }

    static void WriteIni(const std::string& text) {
        // Overwrites the KELMAR.INI that KELMAR_WINDIR points the program at.
        std::ofstream(TestFolder() / "KELMAR.INI", std::ios::binary) << text;
    }

    fs::path log_;
};

}  // namespace speechtest
