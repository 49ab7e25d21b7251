// The SDL2 backends with SDL's dummy video and audio drivers, so that they run where there is no
// display and no sound card: the whole platform layer runs on the SDL backend here (windows,
// drawing, keys, waits, clipboard) and the wave output on the SDL sound device.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/cp1252.h"
#include "platform/os/messages.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sound/waveout.h"
#include "platform/window/backend.h"
#include "platform/window/window.h"

namespace {

using namespace std::chrono_literals;

// Within the dummy driver's 1024 x 768 screen.
constexpr int kWidth = 640, kHeight = 400;

struct Seen {
    std::uint32_t id;
    plat::WParam wparam;
    plat::LParam lparam;
};

std::vector<Seen>& SeenMessages() {
    static std::vector<Seen> seen;
    return seen;
}

plat::LResult Recorder(plat::WindowHandle w, std::uint32_t id, plat::WParam wp, plat::LParam lp) {
    SeenMessages().push_back({id, wp, lp});
    if (id == plat::kMsgClose) return 0;  // seen, not acted on
    return plat::DefaultWindowProc(w, id, wp, lp);
}

// Before anything starts the platform: the dummy drivers, and the SDL backend for this process.
class SdlEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        ::setenv("SDL_VIDEODRIVER", "dummy", 1);
        ::setenv("SDL_AUDIODRIVER", "dummy", 1);
        ::setenv("KELMAR_BACKEND", "sdl", 1);
    }
};
const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new SdlEnvironment);

class SdlTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (std::strcmp(plat::internal::CurrentBackend().Name(), "sdl") != 0) {
            GTEST_SKIP() << "SDL cannot start even with its dummy drivers";
        }
        plat::RegisterWindowClass("SdlTest", Recorder, plat::Colour{0, 0, 0});
        window_ =
            plat::CreateWindow("SdlTest", "Console de teste \xE7\xE3o", kWidth, kHeight, false);
        ASSERT_NE(window_, 0);
        Drain();
        SeenMessages().clear();
    }
    void TearDown() override {
        if (window_ != 0) plat::DestroyWindow(window_);
        Drain();
        SeenMessages().clear();
    }

    static void Drain() {
        plat::Message m;
        while (plat::PeekMessage(m)) {
            plat::TranslateMessage(m);
            plat::DispatchMessage(m);
        }
    }

    // Pumps and waits, as the program does, until `done` or a generous deadline.
    template <typename Done>
    static bool PumpUntil(Done done) {
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        for (;;) {
            Drain();
            if (done()) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            plat::WaitMessage();
        }
    }

    static std::vector<plat::LParam> DoneBlocks() {
        std::vector<plat::LParam> out;
        for (const Seen& s : SeenMessages()) {
            if (s.id == plat::kMsgWaveBlockDone) out.push_back(s.lparam);
        }
        return out;
    }

    plat::WindowHandle window_ = 0;
};

// ---- the sound device ---------------------------------------------------------------------

plat::WaveFormat Format(int rate, int bits, int channels) {
    plat::WaveFormat f;
    f.rate = rate;
    f.bits = bits;
    f.channels = channels;
    f.blockAlign = channels * bits / 8;
    f.bytesPerSecond = f.blockAlign * rate;
    return f;
}

struct Blocks {
    std::vector<std::vector<std::uint8_t>> samples;
    std::vector<plat::WaveBlock> headers;
    Blocks(std::size_t count, std::size_t bytes, std::uint8_t level)
        : samples(count, std::vector<std::uint8_t>(bytes, level)), headers(count) {
        for (std::size_t i = 0; i < count; ++i) {
            headers[i].data = samples[i].data();
            headers[i].length = static_cast<std::uint32_t>(bytes);
        }
    }
};

void WriteAll(plat::WaveDevice device, Blocks& blocks) {
    for (plat::WaveBlock& b : blocks.headers) {
        ASSERT_EQ(plat::PrepareWaveBlock(device, b), plat::kWaveOk);
        ASSERT_EQ(plat::WriteWaveBlock(device, b), plat::kWaveOk);
    }
}

// Every format the wave output uses plays, and every block comes back, in the order written.
TEST_F(SdlTest, DevicePlaysBlocksAndHandsEachBackInOrder) {
    struct Case {
        int rate, bits, channels;
        std::size_t bytes;
    };
    const Case cases[] = {{11025, 8, 1, 1500}, {16000, 16, 1, 2400}, {22050, 16, 2, 3000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " Hz, " + std::to_string(c.bits) + " bits, " +
                     std::to_string(c.channels) + " channels");
        SeenMessages().clear();
        plat::WaveDevice device = 0;
        ASSERT_EQ(plat::OpenWaveOut(device, Format(c.rate, c.bits, c.channels), window_),
                  plat::kWaveOk);
        Blocks blocks(3, c.bytes, c.bits == 8 ? 128 : 0);
        WriteAll(device, blocks);
        ASSERT_TRUE(PumpUntil([] { return DoneBlocks().size() >= 3; }));
        const std::vector<plat::LParam> expected = {
            reinterpret_cast<plat::LParam>(&blocks.headers[0]),
            reinterpret_cast<plat::LParam>(&blocks.headers[1]),
            reinterpret_cast<plat::LParam>(&blocks.headers[2])};
        EXPECT_EQ(DoneBlocks(), expected);
        for (plat::WaveBlock& b : blocks.headers) {
            EXPECT_TRUE(b.flags & plat::kWaveBlockDone);
            EXPECT_EQ(plat::UnprepareWaveBlock(device, b), plat::kWaveOk);
        }
        EXPECT_EQ(plat::CloseWaveOut(device), plat::kWaveOk);
    }
}

// Reset hands back every block still queued before it returns, each with its notification, and
// the device closes afterwards.
TEST_F(SdlTest, ResetHandsBackEveryQueuedBlockAtOnce) {
    plat::WaveDevice device = 0;
    ASSERT_EQ(plat::OpenWaveOut(device, Format(11025, 8, 1), window_), plat::kWaveOk);
    Blocks blocks(4, 65534, 128);  // about 24 seconds of sound
    WriteAll(device, blocks);
    EXPECT_EQ(plat::CloseWaveOut(device), plat::kWaveStillPlaying);
    ASSERT_EQ(plat::ResetWaveOut(device), plat::kWaveOk);
    for (plat::WaveBlock& b : blocks.headers) EXPECT_TRUE(b.flags & plat::kWaveBlockDone);
    Drain();
    EXPECT_EQ(DoneBlocks().size(), 4u);
    EXPECT_EQ(plat::CloseWaveOut(device), plat::kWaveOk);

    // The device opens again and plays after a reset.
    SeenMessages().clear();
    ASSERT_EQ(plat::OpenWaveOut(device, Format(11025, 8, 1), window_), plat::kWaveOk);
    Blocks again(1, 500, 128);
    WriteAll(device, again);
    ASSERT_TRUE(PumpUntil([] { return DoneBlocks().size() == 1; }));
    EXPECT_EQ(plat::CloseWaveOut(device), plat::kWaveOk);
}

// ---- the window ---------------------------------------------------------------------------

struct Pixel {
    int r, g, b;
};

Pixel ScreenPixel(SDL_Window* window, int x, int y) {
    SDL_Surface* s = SDL_GetWindowSurface(window);
    if (!s || x < 0 || y < 0 || x >= s->w || y >= s->h) return Pixel{-1, -1, -1};
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + y * s->pitch;
    Uint32 value = 0;
    std::memcpy(&value, row + x * s->format->BytesPerPixel, s->format->BytesPerPixel);
    Uint8 r, g, b;
    SDL_GetRGB(value, s->format, &r, &g, &b);
    return Pixel{r, g, b};
}

bool Same(Pixel p, plat::Colour c) {
    return p.r == c.r && p.g == c.g && p.b == c.b;
}

// Pixels of a cell in each colour: the text colour, the background, and neither (edges).
struct CellCount {
    int text = 0, background = 0, other = 0;
};

CellCount CountCell(SDL_Window* w, int x, int y, int width, int height, plat::Colour text,
                    plat::Colour background) {
    CellCount c;
    for (int j = y; j < y + height; ++j) {
        for (int i = x; i < x + width; ++i) {
            Pixel p = ScreenPixel(w, i, j);
            if (Same(p, text)) {
                ++c.text;
            } else if (Same(p, background)) {
                ++c.background;
            } else {
                ++c.other;
            }
        }
    }
    return c;
}

const plat::Colour kWhite{255, 255, 255}, kBlue{0, 0, 255}, kRed{255, 0, 0}, kBlack{0, 0, 0};

TEST_F(SdlTest, WindowShowsCaptionAndSizeOfTheConsole) {
    SDL_Window* w = plat::sdl::WindowOf(plat::internal::CurrentBackend(), window_);
    ASSERT_NE(w, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(w), "Console de teste \xC3\xA7\xC3\xA3o");  // UTF-8
    plat::SetWindowCaption(window_, "Programa terminado");
    EXPECT_STREQ(SDL_GetWindowTitle(w), "Programa terminado");
    int width = 0, height = 0;
    SDL_GetWindowSize(w, &width, &height);
    EXPECT_EQ(width, kWidth);
    EXPECT_EQ(height, kHeight);
    const plat::Rect client = plat::ClientRect(window_);
    EXPECT_EQ(client.right, width);
    EXPECT_EQ(client.bottom, height);
    plat::DestroyWindow(window_);
    EXPECT_EQ(plat::sdl::WindowOf(plat::internal::CurrentBackend(), window_), nullptr);
    window_ = 0;
}

TEST_F(SdlTest, FontFillsTheCellAskedFor) {
    const plat::FontHandle font = plat::CreateFont(28, 13, 0, "Lucida Console");
    ASSERT_NE(font, 0) << "no monospace TrueType font";
    const plat::FontMetrics m = plat::GetFontMetrics(font);
    EXPECT_EQ(m.averageWidth, 13);
    EXPECT_EQ(m.height + m.externalLeading, 28);
    EXPECT_GT(m.ascent, 28 / 2);
    EXPECT_LT(m.ascent, 28);
    // A negative height is the character height, as the platform takes it.
    const plat::FontHandle negative = plat::CreateFont(-28, 13, 0, "");
    ASSERT_NE(negative, 0);
    EXPECT_EQ(plat::GetFontMetrics(negative).height, 28);
    plat::DeleteFont(negative);
    // An absurd cell still gets a font (with a glyph of bounded size) and draws.
    const plat::FontHandle huge = plat::CreateFont(3000, 2000, 0, "");
    ASSERT_NE(huge, 0);
    EXPECT_EQ(plat::GetFontMetrics(huge).averageWidth, 2000);
    const std::uint8_t text[] = {'A', 'B'};
    plat::DrawText(window_, huge, 0, 0, text, sizeof text, kWhite, kBlue);
    Drain();
    plat::DeleteFont(huge);
    // Width and height 0: the backend picks a readable size.
    const plat::FontMetrics stock = plat::GetFontMetrics(0);
    EXPECT_GE(stock.averageWidth, 6);
    EXPECT_GE(stock.height, 12);
    plat::DeleteFont(font);
}

// Text is drawn in its colours over an opaque background, cell by cell; fills, copies and the
// caret show on the screen once the program looks for input.
TEST_F(SdlTest, DrawingReachesTheScreen) {
    const plat::FontHandle font = plat::CreateFont(28, 13, 0, "Lucida Console");
    ASSERT_NE(font, 0);
    SDL_Window* w = plat::sdl::WindowOf(plat::internal::CurrentBackend(), window_);
    ASSERT_NE(w, nullptr);
    const std::uint8_t text[] = {'M', ' ', 0xC7};  // M, blank, Ç
    plat::DrawText(window_, font, 0, 0, text, sizeof text, kWhite, kBlue);
    plat::FillRect(window_, plat::Rect{0, 28, 26, 56}, kRed);
    Drain();

    const CellCount m = CountCell(w, 0, 0, 13, 28, kWhite, kBlue);
    EXPECT_GT(m.text, 20) << "the glyph of M";
    EXPECT_GT(m.background, 13 * 28 / 2);
    const CellCount blank = CountCell(w, 13, 0, 13, 28, kWhite, kBlue);
    EXPECT_EQ(blank.background, 13 * 28);
    const CellCount cedilla = CountCell(w, 26, 0, 13, 28, kWhite, kBlue);
    EXPECT_GT(cedilla.text, 10) << "the glyph of the Windows-1252 byte 0xC7";
    EXPECT_EQ(CountCell(w, 0, 28, 26, 28, kRed, kBlack).text, 26 * 28);

    // The first row goes down three rows, as a scroll by copy moves pixels.
    plat::CopyPixels(window_, plat::Rect{0, 0, 39, 28}, 0, 84);
    Drain();
    for (int y = 0; y < 28; ++y) {
        for (int x = 0; x < 39; ++x) {
            const Pixel a = ScreenPixel(w, x, y), b = ScreenPixel(w, x, 84 + y);
            ASSERT_TRUE(a.r == b.r && a.g == b.g && a.b == b.b) << x << "," << y;
        }
    }

    // The caret shows inverted on the screen and leaves nothing behind when it goes.
    plat::CreateCaret(window_, 13, 2);
    plat::SetCaretPos(13, 20);
    plat::ShowCaret(window_);
    Drain();
    EXPECT_TRUE(Same(ScreenPixel(w, 15, 20), plat::Colour{255, 255, 0}));  // blue inverted
    EXPECT_TRUE(Same(ScreenPixel(w, 15, 22), kBlue));
    plat::DestroyCaret();
    Drain();
    EXPECT_TRUE(Same(ScreenPixel(w, 15, 20), kBlue));
    plat::DeleteFont(font);
}

// A run that starts left of the window and goes past its right and bottom edges draws what
// shows of each cell (cells cut in part), and nothing outside.
TEST_F(SdlTest, RunCutByTheEdgesDrawsWhatShows) {
    const plat::FontHandle font = plat::CreateFont(28, 13, 0, "Lucida Console");
    ASSERT_NE(font, 0);
    SDL_Window* w = plat::sdl::WindowOf(plat::internal::CurrentBackend(), window_);
    ASSERT_NE(w, nullptr);
    std::vector<std::uint8_t> blanks(100000, ' ');
    plat::DrawText(window_, font, -6, kHeight - 10, blanks.data(), blanks.size(), kWhite, kBlue);
    plat::DrawText(window_, font, kWidth - 7, 0, blanks.data(), 1, kWhite, kRed);
    Drain();
    const CellCount bottom = CountCell(w, 0, kHeight - 10, kWidth, 10, kWhite, kBlue);
    EXPECT_EQ(bottom.background, kWidth * 10);
    EXPECT_EQ(CountCell(w, 0, kHeight - 11, kWidth, 1, kWhite, kBlue).background, 0);
    EXPECT_EQ(CountCell(w, kWidth - 7, 0, 7, 28, kWhite, kRed).background, 7 * 28);
    EXPECT_EQ(CountCell(w, 0, 0, kWidth - 7, 28, kWhite, kRed).background, 0);
    plat::DeleteFont(font);
}

// The caret is inverted pixels on the screen: whatever is drawn over it shows under it, and
// neither a copy, the magnifier's snapshot nor a resize takes it along or leaves it behind.
TEST_F(SdlTest, CaretIsNeverDrawnOverNorCopied) {
    SDL_Window* w = plat::sdl::WindowOf(plat::internal::CurrentBackend(), window_);
    ASSERT_NE(w, nullptr);
    plat::FillRect(window_, plat::Rect{0, 0, 39, 28}, kBlue);
    plat::CreateCaret(window_, 13, 2);
    plat::SetCaretPos(13, 20);
    plat::ShowCaret(window_);
    Drain();
    const plat::Colour yellow{255, 255, 0}, cyan{0, 255, 255};
    EXPECT_TRUE(Same(ScreenPixel(w, 15, 20), yellow));

    plat::FillRect(window_, plat::Rect{0, 0, 39, 28}, kRed);
    Drain();
    EXPECT_TRUE(Same(ScreenPixel(w, 15, 20), cyan)) << "red, inverted under the caret";
    EXPECT_TRUE(Same(ScreenPixel(w, 15, 22), kRed));

    plat::CopyPixels(window_, plat::Rect{0, 0, 39, 28}, 0, 84);
    Drain();
    EXPECT_TRUE(Same(ScreenPixel(w, 15, 84 + 20), kRed)) << "copied without the caret";
    ASSERT_TRUE(plat::CaptureClient(window_, kWidth, kHeight));
    plat::ShowCaptureStretched(window_, plat::Rect{0, 0, 39, 28}, plat::Rect{100, 0, 139, 28});
    plat::ReleaseCapture(window_);
    Drain();
    EXPECT_TRUE(Same(ScreenPixel(w, 115, 20), kRed)) << "snapshot without the caret";
    EXPECT_TRUE(Same(ScreenPixel(w, 15, 20), cyan));

    // A new size gives the window a new surface: drawing and the caret go on in it.
    SDL_SetWindowSize(w, kWidth - 40, kHeight - 40);
    ASSERT_TRUE(PumpUntil([this] { return plat::ClientRect(window_).right == kWidth - 40; }));
    Drain();  // the repaint that a resize asks for
    plat::FillRect(window_, plat::Rect{0, 0, 39, 28}, kBlue);
    Drain();
    EXPECT_TRUE(Same(ScreenPixel(w, 15, 20), yellow));
    EXPECT_TRUE(Same(ScreenPixel(w, 15, 22), kBlue));

    plat::DestroyCaret();
    Drain();
    EXPECT_TRUE(Same(ScreenPixel(w, 15, 20), kBlue)) << "nothing left where the caret was";
}

// The magnifier's snapshot, shown stretched, and the picture back when it is let go.
TEST_F(SdlTest, MagnifierStretchesTheSnapshot) {
    SDL_Window* w = plat::sdl::WindowOf(plat::internal::CurrentBackend(), window_);
    ASSERT_NE(w, nullptr);
    plat::FillRect(window_, plat::Rect{0, 0, 10, 10}, kRed);
    ASSERT_TRUE(plat::CaptureClient(window_, kWidth, kHeight));
    plat::ShowCaptureStretched(window_, plat::Rect{0, 0, 40, 40}, plat::Rect{0, 0, 160, 160});
    Drain();
    EXPECT_TRUE(Same(ScreenPixel(w, 35, 35), kRed));  // 10 pixels made 40
    EXPECT_TRUE(Same(ScreenPixel(w, 45, 45), kBlack));
    plat::ReleaseCapture(window_);
}

// ---- input --------------------------------------------------------------------------------

void PushKey(Uint32 type, SDL_Keycode sym, SDL_Scancode scan, Uint16 mod) {
    SDL_Event e{};
    e.type = type;
    e.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    e.key.keysym.sym = sym;
    e.key.keysym.scancode = scan;
    e.key.keysym.mod = mod;
    SDL_PushEvent(&e);
}

void PushText(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    std::strncpy(e.text.text, utf8, sizeof e.text.text - 1);
    SDL_PushEvent(&e);
}

std::string Characters() {
    std::string out;
    for (const Seen& s : SeenMessages()) {
        if (s.id == plat::kMsgChar) out += static_cast<char>(s.wparam);
    }
    return out;
}

// Keys typed on the window reach it as key and character messages, accented letters of a
// Brazilian keyboard as their Windows-1252 bytes.
TEST_F(SdlTest, TypedKeysBecomeCharacters) {
    PushKey(SDL_KEYDOWN, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT);
    PushText("A");
    PushKey(SDL_KEYUP, SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT);
    PushKey(SDL_KEYDOWN, SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0);  // a dead acute
    PushKey(SDL_KEYUP, SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET, 0);
    PushKey(SDL_KEYDOWN, SDLK_e, SDL_SCANCODE_E, 0);
    PushText("\xC3\xA9");  // é
    PushKey(SDL_KEYUP, SDLK_e, SDL_SCANCODE_E, 0);
    PushKey(SDL_KEYDOWN, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
    PushKey(SDL_KEYUP, SDLK_RETURN, SDL_SCANCODE_RETURN, 0);
    ASSERT_TRUE(PumpUntil([] { return Characters().size() >= 3; }));
    EXPECT_EQ(Characters(), "A\xE9\r");
}

// The close box and the right button reach the window as the close request and mouse messages.
TEST_F(SdlTest, CloseBoxAndRightButton) {
    SDL_Window* w = plat::sdl::WindowOf(plat::internal::CurrentBackend(), window_);
    ASSERT_NE(w, nullptr);
    SDL_Event button{};
    button.type = SDL_MOUSEBUTTONDOWN;
    button.button.windowID = SDL_GetWindowID(w);
    button.button.button = SDL_BUTTON_RIGHT;
    button.button.x = 30;
    button.button.y = 40;
    SDL_PushEvent(&button);
    SDL_Event close{};
    close.type = SDL_WINDOWEVENT;
    close.window.windowID = SDL_GetWindowID(w);
    close.window.event = SDL_WINDOWEVENT_CLOSE;
    SDL_PushEvent(&close);
    auto has = [](std::uint32_t id) {
        for (const Seen& s : SeenMessages()) {
            if (s.id == id) return true;
        }
        return false;
    };
    ASSERT_TRUE(PumpUntil([&] { return has(plat::kMsgClose) && has(plat::kMsgRButtonDown); }));
    for (const Seen& s : SeenMessages()) {
        if (s.id != plat::kMsgRButtonDown) continue;
        EXPECT_EQ(plat::PointX(s.lparam), 30);
        EXPECT_EQ(plat::PointY(s.lparam), 40);
    }
}

// A message posted by another thread ends the program's wait (the sound device and the voices
// post from their own threads).
TEST_F(SdlTest, PostFromAnotherThreadEndsTheWait) {
    std::thread poster([this] {
        std::this_thread::sleep_for(50ms);
        plat::PostMessage(window_, plat::kMsgVoiceWake, 0, 0);
    });
    auto woken = [] {
        for (const Seen& s : SeenMessages()) {
            if (s.id == plat::kMsgVoiceWake) return true;
        }
        return false;
    };
    const bool seen = PumpUntil(woken);
    poster.join();
    EXPECT_TRUE(seen);
}

// ---- clipboard and small sounds -------------------------------------------------------------

TEST_F(SdlTest, ClipboardKeepsWindows1252TextAndGivesUtf8ToTheDesktop) {
    const std::string text =
        "Convers\xE3o \x80 termin\xE1"
        "da";  // Conversão € terminada
    ASSERT_TRUE(plat::SetClipboardText(text));
    char* desktop = SDL_GetClipboardText();
    ASSERT_NE(desktop, nullptr);
    EXPECT_EQ(std::string(desktop), plat::Cp1252ToUtf8(text));
    SDL_free(desktop);
    std::string back;
    bool has = false;
    ASSERT_TRUE(plat::GetClipboardText(back, has));
    EXPECT_TRUE(has);
    EXPECT_EQ(back, text);
}

// The chord keyboard's tone image loops; what is no wave image is refused without harm.
TEST_F(SdlTest, LoopedToneAndBeep) {
    std::vector<std::uint8_t> image(44 + 1000, 128);
    auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) image[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
    };
    auto put16 = [&](std::size_t at, std::uint16_t v) {
        image[at] = static_cast<std::uint8_t>(v);
        image[at + 1] = static_cast<std::uint8_t>(v >> 8);
    };
    std::memcpy(&image[0], "RIFF", 4);
    put32(4, 36 + 1000);
    std::memcpy(&image[8], "WAVEfmt ", 8);
    put32(16, 16);
    put16(20, 1);
    put16(22, 1);
    put32(24, 11025);
    put32(28, 11025);
    put16(32, 1);
    put16(34, 8);
    std::memcpy(&image[36], "data", 4);
    put32(40, 1000);
    for (std::size_t i = 44; i < image.size(); ++i) image[i] = (i / 10) % 2 ? 96 : 160;

    EXPECT_TRUE(plat::PlayMemorySoundLooped(image.data(), image.size()));
    plat::StopMemorySound();
    const std::uint8_t junk[] = {'R', 'I', 'F', 'F', 1, 2, 3};
    EXPECT_FALSE(plat::PlayMemorySoundLooped(junk, sizeof junk));

    // A stopped tone leaves the sound card to the wave output, even where the audio driver
    // gives one device at a time (as the dummy one does).
    plat::WaveDevice device = 0;
    ASSERT_EQ(plat::OpenWaveOut(device, Format(11025, 8, 1), window_), plat::kWaveOk);
    Blocks blocks(1, 500, 128);
    WriteAll(device, blocks);
    // Not the log device standing in: that one finishes a block as it is written, a sound card
    // only callbacks later.
    EXPECT_FALSE(blocks.headers[0].flags & plat::kWaveBlockDone);
    ASSERT_TRUE(PumpUntil([] { return DoneBlocks().size() == 1; }));
    EXPECT_EQ(plat::CloseWaveOut(device), plat::kWaveOk);
    plat::MessageBeep();
}

}  // namespace
