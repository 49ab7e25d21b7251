// A block the device will not hand back. The sound device plays in real time here, so a block
// is still queued when the wave output is told it is done; the output must still close the
// device, or every later sound finds it "in use".
#include <chrono>
#include <thread>

#include "platform/sound/waveout.h"
#include "speech_fixture.h"

namespace speechtest {
namespace {

std::string ScreenLine(int row) {
    std::string line;
    for (int column = 1; column <= 80; ++column)
        line += static_cast<char>(ScreenCharAt(column, row));
    return line;
}

TEST(WaveDeviceErrorTest, BlockStillQueuedIsTakenBackAndTheDeviceClosed) {
    fs::create_directories(TestFolder());
    ::setenv("KELMAR_WINDIR", TestFolder().c_str(), 1);
    ::setenv("KELMAR_REALTIME", "1", 1);
    const fs::path log = TestFolder() / "device_error.log";
    ::setenv("KELMAR_AUDIO_LOG", log.c_str(), 1);
    StartUnits();
    ClearScreen();

    // A short sound shows which header and device handle the first buffer goes out with.
    std::vector<std::uint8_t> tick = WaveImage(Samples(300));
    PlayWaveBuffer(tick.data(), tick.size());
    // Played in real time: its message comes after the sound's length, later on a busy machine.
    plat::Message done;
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (done.id != plat::kMsgWaveBlockDone && std::chrono::steady_clock::now() < giveUp) {
        if (!plat::PeekMessage(done)) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    ASSERT_EQ(done.id, static_cast<std::uint32_t>(plat::kMsgWaveBlockDone));
    plat::DispatchMessage(done);
    ASSERT_EQ(WaveBlocksInFlight(), 0);

    // Two seconds of sound, declared done while still queued.
    std::vector<std::uint8_t> longSound = WaveImage(Samples(22050));
    PlayWaveBuffer(longSound.data(), longSound.size());
    plat::PostMessage(ConsoleWindowHandle(), plat::kMsgChar, '\r', 0);  // answers the report
    // The buffers are lent in turn: the long sound went out in the second one.
    const std::intptr_t second = done.lparam + static_cast<std::intptr_t>(sizeof(plat::WaveBlock));
    WaveBlockDone(static_cast<std::uintptr_t>(done.wparam), second);
    EXPECT_EQ(WaveBlocksInFlight(), 0);
    StopWave();

    PlayWaveBuffer(tick.data(), tick.size());
    StopWave();
    std::vector<std::string> lines = LinesStarting(ReadLines(log), {"open", "reset", "close"});
    EXPECT_EQ(lines, (std::vector<std::string>{"open 11025 8 1", "reset", "close", "open 11025 8 1",
                                               "reset", "close"}));
    std::string screen = ScreenLine(1);
    EXPECT_NE(screen.find("still in queue"), std::string::npos) << screen;
}

}  // namespace
}  // namespace speechtest
