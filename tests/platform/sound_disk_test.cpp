// The SDL sound device on SDL's disk driver, which writes exactly what the device gives it: blocks
// queued back to back come out whole, in order and without a single sample of silence between
// them, and the end of the last one is not cut by the close.
#include <SDL.h>
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "tests/platform/servers.h"
#include "tests/platform/sound_signal.h"

namespace {

TEST(SoundDisk, BlocksBackToBackWithoutGaps) {
    servers::Folder folder("disk");
    ::setenv("KELMAR_BACKEND", "sdl", 1);
    ::setenv("SDL_AUDIODRIVER", "disk", 1);
    ::setenv("SDL_DISKAUDIOFILE", (folder / "sound.raw").c_str(), 1);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) GTEST_SKIP() << "SDL's disk audio driver fails";
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    const std::vector<int> hertz = {400, 1000, 2000};
    ASSERT_TRUE(PlayTonesBackToBack(hertz, 300));
    // The driver's file is complete once the device is really closed, which it is after a
    // few idle seconds.
    servers::WaitFor(
        [&folder] {
            std::error_code e;
            return servers::fs::file_size(folder / "sound.raw", e) >= std::size_t{kRate} && !e;
        },
        servers::kPatienceMs);
    std::ifstream in(folder / "sound.raw", std::ios::binary);
    std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
    std::vector<std::int16_t> heard;
    for (char b : bytes)
        heard.push_back(static_cast<std::int16_t>((static_cast<unsigned char>(b) - 128) * 256));
    const auto [first, last] = LoudSpan(heard);
    ASSERT_GT(last, first) << "nothing was played";
    EXPECT_NEAR(Milliseconds(last - first), 900, 2);
    EXPECT_EQ(LongestGap(heard, first, last), 0);
    const std::vector<int> parts = HertzOfParts(heard, first, last, 3);
    for (std::size_t i = 0; i < 3; ++i) EXPECT_NEAR(parts[i], hertz[i], hertz[i] / 20) << i;
}

}  // namespace
