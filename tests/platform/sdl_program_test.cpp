// A whole program on the SDL sound device: `kelmar-speak` run as a user would, with SDL's dummy
// video driver and its dummy or disk audio driver (the disk one writes what it is given to a file).
#include <SDL.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct ProgramRun {
    int status = -1;
    std::string errors;    // standard error
    std::string audioLog;  // KELMAR_AUDIO_LOG
    std::string sound;     // what SDL's disk audio driver wrote, when it was the one
};

// `kelmar-speak` plays a recording with the window backend on SDL's dummy video driver (or with the
// backend it chooses itself when `chosen` is false) and the given audio driver.
ProgramRun SpeakWithAudioDriver(const std::string& audioDriver, const std::string& recording,
                                bool chosen = true) {
    namespace fs = std::filesystem;
    const char* bin = std::getenv("KELMAR_BIN_DIR");
    const char* share = std::getenv("KELMAR_SHARE_DIR");
    const std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
    const fs::path folder =
        fs::temp_directory_path() / ("kelmar_sdl_" + std::to_string(::getpid()) + "_" + name);
    fs::remove_all(folder);
    fs::create_directories(folder);
    const fs::path log = folder / "audio.txt", errors = folder / "errors.txt";
    const fs::path sound = folder / "sound.raw";
    const std::string command =
        std::string(chosen ? "KELMAR_BACKEND=sdl SDL_VIDEODRIVER=dummy"
                           : "env -u KELMAR_BACKEND -u DISPLAY -u WAYLAND_DISPLAY") +
        " SDL_AUDIODRIVER=" + audioDriver + " SDL_DISKAUDIOFILE='" + sound.string() +
        "' KELMAR_WINDIR='" + std::string(share ? share : ".") + "' KELMAR_AUDIO_LOG='" +
        log.string() + "' timeout 60 '" + std::string(bin ? bin : ".") + "/kelmar-speak' --file '" +
        recording + "' 2>'" + errors.string() + "'";
    const int raw = std::system(command.c_str());
    ProgramRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::stringstream e, a;
    e << std::ifstream(errors).rdbuf();
    a << std::ifstream(log).rdbuf();
    run.errors = e.str();
    run.audioLog = a.str();
    std::stringstream written;
    written << std::ifstream(sound, std::ios::binary).rdbuf();
    run.sound = written.str();
    fs::remove_all(folder);
    return run;
}

std::string Recording() {
    const char* share = std::getenv("KELMAR_SHARE_DIR");
    return std::string(share ? share : ".") + "/letras/_100.wav";
}

// The recording goes to the sound device block by block and the program ends when it has been
// played; with no sound device at all it still goes through what it was asked, but says so in
// one line and fails, since being heard is all it is for.
TEST(SdlProgram, SpeakPlaysOnTheDeviceOrGoesOnSilently) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        GTEST_SKIP() << "SDL audio cannot start even with its dummy driver";
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const ProgramRun played = SpeakWithAudioDriver("dummy", Recording());
    EXPECT_EQ(played.status, 0) << played.errors;
    EXPECT_NE(played.audioLog.find("open 11025 8 1\nblock "), std::string::npos) << played.audioLog;
    EXPECT_NE(played.audioLog.find("close"), std::string::npos) << played.audioLog;
    EXPECT_EQ(played.errors.find("no sound device"), std::string::npos) << played.errors;

    const ProgramRun silent = SpeakWithAudioDriver("no-such-driver", Recording());
    EXPECT_EQ(silent.status, 1) << silent.errors;
    EXPECT_EQ(silent.errors.rfind("kelmar-speak: no sound device (", 0), 0u) << silent.errors;
    EXPECT_EQ(std::count(silent.errors.begin(), silent.errors.end(), '\n'), 1) << silent.errors;
    EXPECT_NE(silent.audioLog.find("block "), std::string::npos) << silent.audioLog;
}

// A 16-bit stereo wave file at 44100 Hz whose samples count up, long enough for three blocks.
std::string WriteCountingWave(const std::filesystem::path& path, std::size_t bytes) {
    std::string data(bytes, '\0');
    for (std::size_t i = 0; i < bytes; ++i) data[i] = static_cast<char>(1 + i % 251);
    auto u32 = [](std::uint32_t v) {
        std::string out(4, '\0');
        for (int i = 0; i < 4; ++i) out[i] = static_cast<char>(v >> (8 * i));
        return out;
    };
    auto u16 = [](std::uint16_t v) {
        return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    };
    const std::string wave = "RIFF" + u32(static_cast<std::uint32_t>(36 + bytes)) + "WAVEfmt " +
                             u32(16) + u16(1) + u16(2) + u32(44100) + u32(44100 * 4) + u16(4) +
                             u16(16) + "data" + u32(static_cast<std::uint32_t>(bytes)) + data;
    std::ofstream(path, std::ios::binary) << wave;
    return data;
}

// What reaches the audio driver (SDL's disk driver writes it to a file) is the recording's
// samples, whole, in order and without gaps between blocks, with only silence around them.
TEST(SdlProgram, TheSamplesReachTheDriverWhole) {
    struct Case {
        const char* name;
        std::string recording;
        std::string samples;  // what must arrive in one piece
        char silence;
        std::size_t tweaked;  // bytes at the end the wave output may change
    };
    std::stringstream file;
    file << std::ifstream(Recording(), std::ios::binary).rdbuf();
    const std::string letter = file.str();
    ASSERT_GT(letter.size(), 44u);
    ASSERT_EQ(letter.substr(36, 4), "data");
    const std::filesystem::path counting =
        std::filesystem::temp_directory_path() /
        ("kelmar_sdl_" + std::to_string(::getpid()) + "_counting.wav");
    const std::string countingSamples = WriteCountingWave(counting, 150000);
    const Case cases[] = {
        // The wave output sets an 8-bit block's last sample to the mid level, against a click.
        {"a letter, 8-bit mono", Recording(), letter.substr(44, letter.size() - 45), '\x80', 1},
        {"three blocks, 16-bit stereo", counting.string(), countingSamples, '\0', 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ProgramRun played = SpeakWithAudioDriver("disk", c.recording);
        if (played.errors.find("no sound device") != std::string::npos) {
            GTEST_SKIP() << "SDL has no disk audio driver here";
        }
        EXPECT_EQ(played.status, 0) << played.errors;
        const std::size_t at = played.sound.find(c.samples);
        ASSERT_NE(at, std::string::npos) << played.sound.size() << " bytes written";
        const std::string before = played.sound.substr(0, at);
        const std::string after =
            played.sound.substr(std::min(played.sound.size(), at + c.samples.size() + c.tweaked));
        EXPECT_EQ(before.find_first_not_of(c.silence), std::string::npos) << "silence before";
        EXPECT_EQ(after.find_first_not_of(c.silence), std::string::npos) << "silence after";
    }
    std::filesystem::remove(counting);
}

// Left to itself, kelmar-speak shows no window (not even a note that there is no display) and still
// plays on the sound card.
TEST(SdlProgram, SpeakWithoutABackendChosenUsesTheSoundCardAndNoWindow) {
    std::stringstream file;
    file << std::ifstream(Recording(), std::ios::binary).rdbuf();
    const std::string letter = file.str();
    ASSERT_GT(letter.size(), 45u);
    const ProgramRun played = SpeakWithAudioDriver("disk", Recording(), false);
    if (played.errors.find("no sound device") != std::string::npos) {
        GTEST_SKIP() << "SDL has no disk audio driver here";
    }
    EXPECT_EQ(played.status, 0) << played.errors;
    EXPECT_EQ(played.errors.find("display"), std::string::npos) << played.errors;
    EXPECT_NE(played.sound.find(letter.substr(44, letter.size() - 45)), std::string::npos)
        << played.sound.size() << " bytes written";
}

}  // namespace
