// The sound device and the voices' stream against a real PulseAudio or PipeWire (registered once
// for each) with a null sink (straight to the server, as where one runs), heard through its
// monitor with parec: sounds come out whole, in order and without gaps; the server holds enough
// that a busy machine does not starve it, yet a reset silences at once; a click too short to
// start the server's stream is heard; the device stays open from one sound to the next and goes
// when idle; a change of format does not hold the next sound back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <thread>
#include <vector>

#include "platform/sound/pulse_server.h"
#include "platform/sound/voice_stream.h"
#include "platform/sound/waveout.h"
#include "tests/platform/servers.h"
#include "tests/platform/sound_signal.h"

// SDL 2.26's PulseAudio driver loses a few small operations that libpulse allocates in its
// callbacks (about 100 bytes a stream); the leak checker of the sanitizer build is told so here.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libpulse.so\n";
}

namespace {

using servers::Quote;

std::unique_ptr<servers::SoundServer> gServer;
std::string gWhyNot;

// One server for the whole binary: the process picks its sound device once.
class SoundTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A sink that rewinds (takes back what it rendered ahead, to start or stop a stream
        // at once) shows on its monitor the stretch first rendered, not what replaced it: the
        // sink here does not rewind, as PipeWire's do not, so its monitor is what was played.
        gServer = std::make_unique<servers::SoundServer>("norewinds=1");
        if (!gServer->Start(gWhyNot)) {
            gServer.reset();
            return;
        }
        ::setenv("KELMAR_BACKEND", "sdl", 1);
        ::setenv("SDL_AUDIODRIVER", "pulseaudio", 1);
        ::setenv("PULSE_SERVER", gServer->Socket().c_str(), 1);
    }
    // SDL lets go of its connection before the server goes, as a program's end would.
    static void TearDownTestSuite() {
        SDL_Quit();
        gServer.reset();
    }
    void SetUp() override {
        if (!gServer) GTEST_SKIP() << "no sound server: " << gWhyNot;
    }

    // Starts recording what the null sink plays.
    void Record() {
        recorder_ = servers::Process(
            servers::RealTimePrefix() + gServer->Env() +
            " parec -d nul.monitor --format=s16le --rate=" + std::to_string(kRate) +
            " --channels=1 --latency-msec=5 >" + Quote(folder_ / "heard.raw"));
        // The monitor gives silence until something plays: once some has come, it records.
        const std::string file = folder_ / "heard.raw";
        ASSERT_TRUE(servers::WaitFor(
            [&file] {
                std::error_code e;
                return servers::fs::file_size(file, e) >= kRate / 5 && !e;
            },
            servers::kPatienceMs))
            << "parec records nothing";
    }
    std::vector<std::int16_t> Heard() {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        recorder_.Stop();
        std::ifstream in(folder_ / "heard.raw", std::ios::binary);
        std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
        std::vector<std::int16_t> samples(bytes.size() / 2);
        for (std::size_t i = 0; i < samples.size(); ++i) {
            samples[i] =
                static_cast<std::int16_t>(static_cast<unsigned char>(bytes[2 * i]) |
                                          (static_cast<unsigned char>(bytes[2 * i + 1]) << 8));
        }
        return samples;
    }

    // Opens the device and writes the sound to it as one block.
    void Play(std::vector<std::uint8_t>& sound, plat::WaveDevice& device, plat::WaveBlock& block) {
        block.data = sound.data();
        block.length = static_cast<std::uint32_t>(sound.size());
        ASSERT_EQ(plat::OpenWaveOut(device, Format(), 0), plat::kWaveOk);
        plat::PrepareWaveBlock(device, block);
        plat::WriteWaveBlock(device, block);
    }

    servers::Folder folder_{"sound"};
    servers::Process recorder_;
};

void WaitUntilPlayed() {
    servers::WaitFor([] { return !plat::WaveBlocksOutstanding(); }, servers::kPatienceMs);
}

std::string SinkInputs() {
    return servers::Output(gServer->Env() + " pactl list short sink-inputs | cut -f1");
}

// Heard whole and in order. Gaps are not counted here: on a build machine whose cores are all
// busy the server itself may starve; that the device leaves no gap between blocks is tested on
// SDL's disk driver (sound_disk_test.cpp), drop-outs under load by bench/sound_latency.
TEST_F(SoundTest, BlocksHeardWholeAndInOrder) {
    const std::vector<int> hertz = {400, 1000, 2000};
    Record();
    ASSERT_TRUE(PlayTonesBackToBack(hertz, 300));
    const std::vector<std::int16_t> heard = Heard();
    const auto [first, last] = LoudSpan(heard);
    ASSERT_GT(last, first) << "nothing was heard";
    EXPECT_GE(LoudMilliseconds(heard, first, last), 890);
    if (LongestGap(heard, first, last) == 0) {
        const std::vector<int> parts = HertzOfParts(heard, first, last, 3);
        for (std::size_t i = 0; i < 3; ++i) {
            EXPECT_NEAR(parts[i], hertz[i], hertz[i] / 10) << "part " << i + 1;
        }
    }
    // The tones in order, wherever the server paused: the first loud stretch is the lowest tone
    // and the last the highest. A starved server or recorder can blur a stretch's pitch, so
    // the bounds tell the three tones apart and no more.
    EXPECT_LT(LoudHertz(heard, first, last, false, 100), 700);
    EXPECT_GT(LoudHertz(heard, first, last, true, 100), 1500);
}

TEST_F(SoundTest, ResetSilencesAtOnce) {
    std::vector<std::uint8_t> sound = Tone(600, 3000);
    plat::WaveBlock block;
    Record();
    plat::WaveDevice device = 0;
    const auto written = std::chrono::steady_clock::now();
    ASSERT_NO_FATAL_FAILURE(Play(sound, device, block));
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    plat::ResetWaveOut(device);
    const auto reset = std::chrono::steady_clock::now();
    EXPECT_FALSE(plat::WaveBlocksOutstanding());
    EXPECT_EQ(plat::CloseWaveOut(device), plat::kWaveOk);
    const std::vector<std::int16_t> heard = Heard();
    const auto [first, last] = LoudSpan(heard);
    const int played = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(reset - written).count());
    // What was heard is what played until the reset, give or take the server's latency: not a
    // moment of what was still queued. The start may come late (the stream's opening, on a
    // loaded machine and under the sanitizers 80 ms and more); the end never does.
    EXPECT_LE(Milliseconds(last - first), played + 25);
    EXPECT_GE(Milliseconds(last - first), played - 150);
}

// A stall of the thread that feeds the server, as a busy machine makes one, is not heard when
// it is shorter than what the server holds: the stall here is that thread kept from running for
// 100 ms in the middle of a sound (by holding the lock it runs under). A server holding a few
// milliseconds, as it would for a small request, leaves a gap of nearly all of it.
TEST_F(SoundTest, StallOfTheFeedingThreadIsNotHeard) {
    std::vector<std::uint8_t> sound = Tone(600, 1500);
    plat::WaveBlock block;
    Record();
    plat::WaveDevice device = 0;
    ASSERT_NO_FATAL_FAILURE(Play(sound, device, block));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    plat::pulse::Connection* server = plat::pulse::Server();
    ASSERT_NE(server, nullptr);
    {
        plat::pulse::LoopLock stall(*server);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    WaitUntilPlayed();
    EXPECT_EQ(plat::CloseWaveOut(device), plat::kWaveOk);
    const std::vector<std::int16_t> heard = Heard();
    const auto [first, last] = LoudSpan(heard);
    ASSERT_GT(last, first) << "nothing was heard";
    EXPECT_LT(LongestGap(heard, first, last), 40) << "the stall was heard";
    EXPECT_GE(LoudMilliseconds(heard, first, last), 1450);
}

// A key cuts what is being said and its own echo follows at once: the sound written right after
// a reset is heard whole.
TEST_F(SoundTest, SoundRightAfterAResetIsHeard) {
    std::vector<std::uint8_t> cut = Tone(600, 3000);
    std::vector<std::uint8_t> echo = Tone(2000, 250);
    plat::WaveBlock first, second;
    Record();
    plat::WaveDevice device = 0;
    ASSERT_NO_FATAL_FAILURE(Play(cut, device, first));
    std::this_thread::sleep_for(std::chrono::milliseconds(400));
    plat::ResetWaveOut(device);
    EXPECT_EQ(plat::CloseWaveOut(device), plat::kWaveOk);
    ASSERT_NO_FATAL_FAILURE(Play(echo, device, second));
    WaitUntilPlayed();
    EXPECT_EQ(plat::CloseWaveOut(device), plat::kWaveOk);
    const std::vector<std::int16_t> heard = Heard();
    const auto [start, end] = LoudSpan(heard);
    ASSERT_GT(end, start) << "nothing was heard";
    // The last 220 ms heard are the echo's tone, without a gap.
    const std::size_t tail = end - std::min<std::size_t>(end - start, kRate * 220 / 1000);
    EXPECT_GT(Hertz(heard, tail, end), 1500) << "the echo was not heard whole";
    EXPECT_GE(LoudMilliseconds(heard, tail, end), 210);
}

// PulseAudio starts a stream only once it holds a few milliseconds of sound, PipeWire plays only
// whole periods of its graph: a click shorter than either, with nothing after it, must still be
// heard, and handed back.
TEST_F(SoundTest, SoundShorterThanTheServersStartIsHeard) {
    std::vector<std::uint8_t> click = Tone(1000, 3);
    plat::WaveBlock block;
    Record();
    plat::WaveDevice device = 0;
    ASSERT_NO_FATAL_FAILURE(Play(click, device, block));
    WaitUntilPlayed();
    EXPECT_FALSE(plat::WaveBlocksOutstanding());
    EXPECT_EQ(plat::CloseWaveOut(device), plat::kWaveOk);
    const std::vector<std::int16_t> heard = Heard();
    const auto [first, last] = LoudSpan(heard);
    EXPECT_GE(Milliseconds(last - first), 2) << "the click was not heard";
}

TEST_F(SoundTest, DeviceStaysOpenBetweenSoundsAndGoesWhenIdle) {
    std::vector<std::uint8_t> sound = Tone(800, 100);
    std::string streams[2];
    for (std::string& open : streams) {
        plat::WaveBlock block;
        block.data = sound.data();
        block.length = static_cast<std::uint32_t>(sound.size());
        plat::WaveDevice device = 0;
        ASSERT_EQ(plat::OpenWaveOut(device, Format(), 0), plat::kWaveOk);
        plat::PrepareWaveBlock(device, block);
        plat::WriteWaveBlock(device, block);
        WaitUntilPlayed();
        ASSERT_EQ(plat::CloseWaveOut(device), plat::kWaveOk);
        open = SinkInputs();
    }
    EXPECT_FALSE(streams[0].empty()) << "the stream went with the close";
    EXPECT_EQ(streams[0], streams[1]) << "a second stream was opened for the same format";
    EXPECT_TRUE(servers::WaitFor([] { return SinkInputs().empty(); }, servers::kPatienceMs))
        << "the idle device stayed open";
}

std::vector<std::int16_t> VoiceTone(int hertz, int milliseconds, int rate) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(rate) * milliseconds / 1000);
    for (std::size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<std::int16_t>(20000 * std::sin(2 * M_PI * hertz * i / rate));
    }
    return s;
}

// A voice writes far ahead of the sound, all at once (it never waits for the device): the
// whole of it is heard, in order, and the stream plays until it has been heard.
TEST_F(SoundTest, VoiceWrittenAheadIsHeardWholeAndInOrder) {
    constexpr int kVoiceRate = 16000;
    Record();
    ASSERT_TRUE(plat::OpenVoiceStream(kVoiceRate));
    for (int hertz : {400, 2000}) {
        const std::vector<std::int16_t> tone = VoiceTone(hertz, 600, kVoiceRate);
        plat::WriteVoiceSamples(tone.data(), tone.size());
    }
    EXPECT_TRUE(plat::VoiceStreamPlaying());
    EXPECT_TRUE(servers::WaitFor([] { return !plat::VoiceStreamPlaying(); }, 60000));
    const std::vector<std::int16_t> heard = Heard();
    plat::CloseVoiceStream();
    const auto [first, last] = LoudSpan(heard);
    ASSERT_GT(last, first) << "nothing was heard";
    EXPECT_GE(LoudMilliseconds(heard, first, last), 1180);
    EXPECT_LT(LoudHertz(heard, first, last, false, 100), 700);
    EXPECT_GT(LoudHertz(heard, first, last, true, 100), 1500);
}

// A reset of the voice drops what it wrote ahead, in memory and at the server: nothing of it
// is heard after the reset, and the stream is idle at once.
TEST_F(SoundTest, VoiceResetSilencesAtOnce) {
    constexpr int kVoiceRate = 22050;
    const std::vector<std::int16_t> tone = VoiceTone(600, 4000, kVoiceRate);
    Record();
    ASSERT_TRUE(plat::OpenVoiceStream(kVoiceRate));
    const auto written = std::chrono::steady_clock::now();
    plat::WriteVoiceSamples(tone.data(), tone.size());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    plat::ResetVoiceStream();
    const auto reset = std::chrono::steady_clock::now();
    EXPECT_FALSE(plat::VoiceStreamPlaying());
    const std::vector<std::int16_t> heard = Heard();
    plat::CloseVoiceStream();
    const auto [first, last] = LoudSpan(heard);
    const int played = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(reset - written).count());
    ASSERT_GT(last, first) << "nothing was heard";
    EXPECT_LE(Milliseconds(last - first), played + 25);
    EXPECT_GE(Milliseconds(last - first), played - 150);
}

// Makes the server's default sink one more null sink left to its own latency, which when no
// stream is connected is long (2 s on PulseAudio) and rendered ahead as silence; gives the old
// default back at the end.
class IdleLatencySink {
public:
    IdleLatencySink() {
        servers::Output(pactl_ + "load-module module-null-sink sink_name=idle");
        made_ = SetDefault("idle");
    }
    ~IdleLatencySink() { SetDefault("nul"); }
    bool made() const { return made_; }

private:
    bool SetDefault(const std::string& sink) {
        return servers::WaitFor(
            [&] {
                servers::Output(pactl_ + "set-default-sink " + sink + " 2>&1");
                return servers::Output(pactl_ + "get-default-sink") == sink + "\n";
            },
            60000);
    }
    std::string pactl_ = gServer->Env() + " pactl ";
    bool made_ = false;
};

struct ToneFormat {
    int rate, bits;
};

// Plays a 300 ms tone in the format; gives the milliseconds from writing it to its hand-back.
int MillisecondsUntilHandedBack(const ToneFormat& format) {
    const int samples = format.rate * 3 / 10;
    std::vector<std::uint8_t> sound(static_cast<std::size_t>(samples) * format.bits / 8);
    for (int i = 0; i < samples; ++i) {
        const double level = std::sin(2 * M_PI * 700 * i / format.rate);
        if (format.bits == 8) {
            sound[i] = static_cast<std::uint8_t>(128 + 90 * level);
        } else {
            const auto wide = static_cast<std::uint16_t>(static_cast<std::int16_t>(20000 * level));
            sound[2 * i] = static_cast<std::uint8_t>(wide & 0xFF);
            sound[2 * i + 1] = static_cast<std::uint8_t>(wide >> 8);
        }
    }
    plat::WaveFormat f;
    f.rate = format.rate;
    f.bits = format.bits;
    f.blockAlign = format.bits / 8;
    f.bytesPerSecond = f.rate * f.blockAlign;
    plat::WaveBlock block;
    block.data = sound.data();
    block.length = static_cast<std::uint32_t>(sound.size());
    plat::WaveDevice device = 0;
    if (plat::OpenWaveOut(device, f, 0) != plat::kWaveOk) return -1;
    plat::PrepareWaveBlock(device, block);
    const auto written = std::chrono::steady_clock::now();
    plat::WriteWaveBlock(device, block);
    WaitUntilPlayed();
    const auto back = std::chrono::steady_clock::now();
    plat::CloseWaveOut(device);
    return static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(back - written).count());
}

// A recording (8-bit) after the voice (16-bit) and back: a sound of the new format is heard
// after its own length, not after the sink's idle latency, which it would wait behind were the
// sink left a moment without any stream between the two formats. The first sound, in a format
// of its own, only puts the device's stream on that sink.
TEST_F(SoundTest, SoundOfANewFormatIsNotHeldBack) {
    IdleLatencySink sink;
    ASSERT_TRUE(sink.made()) << "the second null sink did not become the default";
    ASSERT_GE(MillisecondsUntilHandedBack({8000, 8}), 0);
    for (const ToneFormat format : {ToneFormat{22050, 16}, ToneFormat{11025, 8}}) {
        const int took = MillisecondsUntilHandedBack(format);
        EXPECT_GE(took, 250) << format.bits << "-bit: handed back before it was heard";
        // 300 ms of sound; held back, it takes the sink's 2 s of idle latency more. Up to 1.5 s
        // more is left for opening the stream on a busy machine under the sanitizers.
        EXPECT_LT(took, 1800) << format.bits << "-bit: held back behind the sink's silence";
    }
}

// Last, as it ends the server: a sound server that goes away mid-sound hands every block back,
// so that the program does not wait for it for ever.
TEST_F(SoundTest, ServerGoingAwayHandsTheBlocksBack) {
    std::vector<std::uint8_t> sound = Tone(500, 3000);
    plat::WaveBlock block;
    plat::WaveDevice device = 0;
    ASSERT_NO_FATAL_FAILURE(Play(sound, device, block));
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    gServer.reset();
    EXPECT_TRUE(
        servers::WaitFor([] { return !plat::WaveBlocksOutstanding(); }, servers::kPatienceMs))
        << "a block waits for a server that has gone";
    plat::CloseWaveOut(device);
}

}  // namespace
