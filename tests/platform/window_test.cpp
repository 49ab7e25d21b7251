// Windows and their messages, paint requests, the queue's filter and waking, drawing records,
// fonts, caret, metrics, clipboard and sounds of the headless backend.
#include "platform/window/window.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "platform/headless/headless.h"
#include "temp_folder.h"
#include "window_fixture.h"

namespace {

// Gathers only the ids recorded by the fixture's procedure, in the order they were handled, so
// tests can compare whole sequences.
std::vector<std::uint32_t> Ids() {
    std::vector<std::uint32_t> ids;
    for (const SeenMessage& m : SeenMessages()) ids.push_back(m.id);
    return ids;
}

using WindowTest = WindowFixture;

// The fixture cleared the record after making its own window, so only the second window's creation
// is seen. That is the limits query, create and size, then the focus leaving the first window for
// the new one.
TEST_F(WindowTest, CreationSendsLimitsCreateThenFocus) {
    plat::WindowHandle second = plat::CreateWindow("PlatformTest", "two", 300, 200, false);
    ASSERT_NE(second, 0);
    std::vector<std::uint32_t> expected = {plat::kMsgGetMinMaxInfo, plat::kMsgCreate,
                                           plat::kMsgSize, plat::kMsgKillFocus, plat::kMsgSetFocus};
    EXPECT_EQ(Ids(), expected);
    EXPECT_EQ(SeenMessages()[3].window, window_);  // the first window loses the focus
    EXPECT_EQ(SeenMessages()[4].window, second);
    EXPECT_EQ(plat::ActiveWindow(), second);
    plat::DestroyWindow(second);
    EXPECT_FALSE(plat::IsWindow(second));
}

// Answers the limits query by writing into the structure whose address arrives in lp and returning
// 0. Every other message goes to the default procedure.
plat::LResult LimitingProc(plat::WindowHandle w, std::uint32_t id, plat::WParam wp,
                           plat::LParam lp) {
    if (id == plat::kMsgGetMinMaxInfo) {
        auto* mm = reinterpret_cast<plat::MinMaxInfo*>(lp);
        mm->maxWidth = mm->maxTrackWidth = 500;
        mm->maxHeight = mm->maxTrackHeight = 400;
        mm->minTrackWidth = 200;
        mm->minTrackHeight = 100;
        return 0;
    }
    return plat::DefaultWindowProc(w, id, wp, lp);
}

// A requested size, whether the window starts maximised, and the outer rectangle expected once the
// procedure's limits apply.
struct SizeCase {
    const char* name;
    int width, height;
    bool maximised;
    plat::Rect outer;
};

// The headless screen: work area 1024 x 734, frame 4, caption 20.
const SizeCase kSizes[] = {
    {"as_asked", 300, 200, false, {0, 0, 300, 200}},
    {"kept_below_the_largest", 900, 900, false, {0, 0, 500, 400}},
    {"kept_above_the_smallest", 10, 10, false, {0, 0, 200, 100}},
    {"maximised_takes_the_answered_size", 300, 200, true, {-4, -4, 496, 396}},
};

class WindowSizeTest : public ::testing::TestWithParam<SizeCase> {};

// The maximised case takes the procedure's 500 x 400 maximum, not the 1024 x 734 work area. It is
// placed 4 pixels, one frame, beyond the top-left, so its outer rectangle runs from -4,-4 to
// 496,396.
TEST_P(WindowSizeTest, LimitsFromTheProcedure) {
    const SizeCase& c = GetParam();
    // Each parameterised run registers again. RegisterWindowClass refuses a repeated name, as
    // shown below, so later runs keep the first registration, which has the same procedure.
    plat::RegisterWindowClass("Limited", LimitingProc, plat::Colour{});
    plat::WindowHandle w = plat::CreateWindow("Limited", "", c.width, c.height, c.maximised);
    plat::Rect outer = plat::WindowRect(w);
    EXPECT_EQ(outer.left, c.outer.left);
    EXPECT_EQ(outer.top, c.outer.top);
    EXPECT_EQ(outer.right, c.outer.right);
    EXPECT_EQ(outer.bottom, c.outer.bottom);
    plat::Rect client = plat::ClientRect(w);
    // The client area is the outer size less 8 in width (a frame of 4 on each side) and 28 in
    // height (two frames plus the caption of 20). For example, as_asked gives 292 x 172, and the
    // maximised 500 x 400 gives 492 x 372.
    EXPECT_EQ(client.right, c.outer.right - c.outer.left - 8);
    EXPECT_EQ(client.bottom, c.outer.bottom - c.outer.top - 28);
    plat::DestroyWindow(w);
}

INSTANTIATE_TEST_SUITE_P(Cases, WindowSizeTest, ::testing::ValuesIn(kSizes),
                         [](const auto& info) { return std::string(info.param.name); });

// A procedure that answers create with -1 makes CreateWindow return 0, as does an unknown class
// name. Registering an existing name a second time returns false.
TEST(WindowCreationTest, RefusedByCreateOrUnknownClass) {
    plat::RegisterWindowClass(
        "Refusing",
        [](plat::WindowHandle w, std::uint32_t id, plat::WParam wp, plat::LParam lp) {
            return id == plat::kMsgCreate ? plat::LResult{-1}
                                          : plat::DefaultWindowProc(w, id, wp, lp);
        },
        plat::Colour{});
    EXPECT_EQ(plat::CreateWindow("Refusing", "", 100, 100, false), 0);
    EXPECT_EQ(plat::CreateWindow("NoSuchClass", "", 100, 100, false), 0);
    EXPECT_FALSE(plat::RegisterWindowClass("Refusing", plat::DefaultWindowProc, plat::Colour{}));
}

// Two marked rectangles merge into their bounding box: left 10 and bottom 20 come from a, and top
// 5 and right 60 come from b.
TEST_F(WindowTest, PaintCoversEverythingMarkedSinceTheLastOne) {
    plat::Rect a{10, 10, 20, 20}, b{50, 5, 60, 15};
    plat::InvalidateRect(window_, &a, false);
    plat::InvalidateRect(window_, &b, false);
    // Static so the capture-free lambda can write the painted rectangle where the test reads it
    // afterwards.
    static plat::Rect painted;
    plat::SetWindowProc(window_,
                        [](plat::WindowHandle w, std::uint32_t id, plat::WParam wp,
                           plat::LParam lp) -> plat::LResult {
                            if (id != plat::kMsgPaint) return RecordingProc(w, id, wp, lp);
                            // Recorded by hand with all modifiers false, since paint does not go
                            // through RecordingProc here.
                            SeenMessages().push_back({w, id, wp, lp, false, false, false});
                            painted = plat::BeginPaint(w);
                            plat::EndPaint(w);
                            return 0;
                        });
    plat::UpdateWindow(window_);  // at once, without the queue
    ASSERT_EQ(Ids(), std::vector<std::uint32_t>{plat::kMsgPaint});
    EXPECT_EQ(painted.left, 10);
    EXPECT_EQ(painted.top, 5);
    EXPECT_EQ(painted.right, 60);
    EXPECT_EQ(painted.bottom, 20);
    // EndPaint left nothing invalid, so this update sends nothing and queues nothing, and the
    // record keeps a single paint.
    plat::UpdateWindow(window_);  // nothing marked any more
    plat::Message m;
    EXPECT_FALSE(plat::PeekMessage(m));
    EXPECT_EQ(SeenMessages().size(), 1u);
}

// The rectangle lies wholly outside the 400 x 300 window, so nothing becomes invalid and no paint
// is queued even with erase requested.
TEST_F(WindowTest, MarkOutsideTheClientAreaIsNoPaint) {
    plat::Rect outside{1000, 1000, 1100, 1100};
    plat::InvalidateRect(window_, &outside, true);
    plat::Message m;
    EXPECT_FALSE(plat::PeekMessage(m));
}

// A procedure that ignores paint requests gets each one once; the queue does not spin.
TEST_F(WindowTest, IgnoredPaintIsNotRepeated) {
    // This procedure neither calls BeginPaint nor passes to the default, so the region is never
    // validated. The single recorded paint shows Drain still finishes instead of receiving the
    // same paint again and again.
    plat::SetWindowProc(window_,
                        [](plat::WindowHandle w, std::uint32_t id, plat::WParam wp,
                           plat::LParam lp) -> plat::LResult {
                            SeenMessages().push_back({w, id, wp, lp, false, false, false});
                            return 0;
                        });
    plat::InvalidateRect(window_, nullptr, false);
    Drain();
    EXPECT_EQ(Ids(), std::vector<std::uint32_t>{plat::kMsgPaint});
}

TEST_F(WindowTest, ErasedPaintFillsWithTheClassBackground) {
    const std::uint8_t text[] = {'a', 'b'};
    plat::DrawText(window_, 0, 0, 0, text, 2, plat::Colour{255, 255, 255}, plat::Colour{});
    // Font 0 is the stock font, 8 pixels wide, so x 8 is the cell holding the second byte.
    EXPECT_TRUE(plat::headless::CellAt(window_, 8, 0).drawn);
    plat::InvalidateRect(window_, nullptr, true);
    Drain();  // the default procedure validates through BeginPaint, which erases
    EXPECT_FALSE(plat::headless::CellAt(window_, 8, 0).drawn);
}

// The window filter returns only that window's message and leaves the others queued in their
// order: the thread message with window 0, then the quit message with its code 255 in wparam.
TEST_F(WindowTest, FilterLeavesOtherMessagesQueued) {
    plat::PostMessage(0, 2980, 0, 0);
    plat::PostQuitMessage(255);
    plat::PostMessage(window_, 957, 7, 8);
    plat::Message m;
    ASSERT_TRUE(plat::PeekMessage(m, window_));
    EXPECT_EQ(m.id, 957u);
    EXPECT_EQ(m.wparam, 7u);
    EXPECT_FALSE(plat::PeekMessage(m, window_));
    ASSERT_TRUE(plat::PeekMessage(m));
    EXPECT_EQ(m.id, 2980u);
    ASSERT_TRUE(plat::PeekMessage(m));
    EXPECT_EQ(m.id, static_cast<std::uint32_t>(plat::kMsgQuit));
    EXPECT_EQ(m.wparam, 255u);
    EXPECT_FALSE(plat::PeekMessage(m));
}

// Even with the key script at its end, a wait ends when another thread posts shortly after.
TEST_F(WindowTest, PostFromAnotherThreadEndsAWait) {
    // The sleep lets the main thread enter WaitMessage before the post arrives. Joining before the
    // peek ensures the post has finished.
    std::thread poster([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        plat::PostMessage(window_, 1123, 0, 0);
    });
    // The fixture loaded an empty key script, so only the other thread's post can end this wait.
    plat::WaitMessage();
    poster.join();
    plat::Message m;
    ASSERT_TRUE(plat::PeekMessage(m, window_));
    EXPECT_EQ(m.id, 1123u);
}

// The default handling of close destroys the window, so destroy is the last message recorded.
// Dispatching to the handle afterwards reaches no procedure and returns 0.
TEST_F(WindowTest, CloseDestroysThroughTheDefaultProcedure) {
    plat::PostMessage(window_, plat::kMsgClose, 0, 0);
    Drain();
    std::vector<std::uint32_t> ids = Ids();
    ASSERT_GE(ids.size(), 2u);
    EXPECT_EQ(ids.front(), plat::kMsgClose);
    EXPECT_EQ(ids.back(), plat::kMsgDestroy);
    EXPECT_FALSE(plat::IsWindow(window_));
    EXPECT_EQ(plat::DispatchMessage(plat::Message{window_, 1123, 0, 0}), 0);
}

// The font is 10 pixels wide, so each byte fills a 10-pixel cell. Reading 4 cells at y 20 shows
// the three drawn bytes and a blank for the undrawn fourth.
TEST_F(WindowTest, DrawingIsRecordedPerCellAndMovesWithCopies) {
    plat::FontHandle font = plat::CreateFont(20, 10, 0, "Lucida Console");
    ASSERT_NE(font, 0);
    const std::uint8_t text[] = {'O', 'l', 0xE1};
    plat::Colour white{255, 255, 255}, blue{0, 0, 170};
    plat::DrawText(window_, font, 0, 20, text, 3, white, blue);
    EXPECT_EQ(plat::headless::DrawnRow(window_, 20, 10, 4), "Ol\xE1 ");
    plat::headless::DrawnCell cell = plat::headless::CellAt(window_, 20, 20);
    EXPECT_EQ(cell.byte, 0xE1);
    EXPECT_EQ(cell.text, white);
    EXPECT_EQ(cell.background, blue);

    // Copying the band y 20 to 40 up to y 0 moves the recorded cells as well. The row then shows
    // at both places until the fill blanks the source band.
    plat::CopyPixels(window_, plat::Rect{0, 20, 100, 40}, 0, 0);  // scroll one row up
    EXPECT_EQ(plat::headless::DrawnRow(window_, 0, 10, 3), "Ol\xE1");
    EXPECT_EQ(plat::headless::DrawnRow(window_, 20, 10, 3), "Ol\xE1");
    plat::FillRect(window_, plat::Rect{0, 20, 100, 40}, blue);
    EXPECT_EQ(plat::headless::DrawnRow(window_, 20, 10, 3), "   ");
    plat::DeleteFont(font);
}

// Requested height and width, with the average width and height the metrics must report.
struct FontCase {
    const char* name;
    int height, width;
    int averageWidth, fontHeight;
};

// Zero for both lets the platform choose 8 x 16. A negative height is taken by its magnitude, with
// the width still defaulting to 8.
const FontCase kFonts[] = {
    {"as_asked", 28, 13, 13, 28},
    {"platform_chooses", 0, 0, 8, 16},
    {"negative_height_is_character_height", -20, 0, 8, 20},
};

class FontTest : public ::testing::TestWithParam<FontCase> {};

TEST_P(FontTest, FixedMetricsFromTheRequest) {
    const FontCase& c = GetParam();
    plat::FontHandle font = plat::CreateFont(c.height, c.width, 0, "x");
    plat::FontMetrics m = plat::GetFontMetrics(font);
    EXPECT_EQ(m.averageWidth, c.averageWidth);
    EXPECT_EQ(m.height, c.fontHeight);
    EXPECT_GT(m.ascent, 0);
    EXPECT_LE(m.ascent, m.height);
    plat::DeleteFont(font);
}

INSTANTIATE_TEST_SUITE_P(Cases, FontTest, ::testing::ValuesIn(kFonts),
                         [](const auto& info) { return std::string(info.param.name); });

// The table holds fewer than 100 fonts, and creation returns 0 once it is full. Handle 0 and
// unknown handles fall back to the 8-wide stock font. Deleting the made fonts frees room, so a
// later creation succeeds again.
TEST(FontTableTest, BoundedAndStockFontStays) {
    std::vector<plat::FontHandle> made;
    for (int i = 0; i < 100; ++i) {
        plat::FontHandle f = plat::CreateFont(16, 8, 0, "x");
        if (f == 0) break;
        made.push_back(f);
    }
    EXPECT_LT(made.size(), 100u);
    EXPECT_EQ(plat::GetFontMetrics(0).averageWidth, 8);
    EXPECT_EQ(plat::GetFontMetrics(12345).averageWidth, 8);  // unknown: the stock font
    for (plat::FontHandle f : made) plat::DeleteFont(f);
    EXPECT_NE(plat::CreateFont(16, 8, 0, "x"), 0);
}

// A caret 8 wide and 2 high at 16,30 covers 16,30 to 24,32. It stays hidden until ShowCaret, and
// DestroyCaret resets its window to 0.
TEST_F(WindowTest, CaretFollowsCreateMoveShowDestroy) {
    plat::CreateCaret(window_, 8, 2);
    plat::SetCaretPos(16, 30);
    EXPECT_FALSE(plat::headless::Caret().visible);
    plat::ShowCaret(window_);
    plat::headless::CaretView caret = plat::headless::Caret();
    EXPECT_EQ(caret.window, window_);
    EXPECT_TRUE(caret.visible);
    EXPECT_EQ(caret.where.left, 16);
    EXPECT_EQ(caret.where.top, 30);
    EXPECT_EQ(caret.where.right, 24);
    EXPECT_EQ(caret.where.bottom, 32);
    plat::DestroyCaret();
    EXPECT_EQ(plat::headless::Caret().window, 0);
}

// Destroying the window that owns the caret also removes the caret and hides it, without
// DestroyCaret being called.
TEST_F(WindowTest, CaretGoesWithItsWindow) {
    plat::WindowHandle other = plat::CreateWindow("PlatformTest", "", 100, 100, false);
    plat::CreateCaret(other, 8, 2);
    plat::ShowCaret(other);
    plat::DestroyWindow(other);
    EXPECT_EQ(plat::headless::Caret().window, 0);
    EXPECT_FALSE(plat::headless::Caret().visible);
}

// These fixed values are the source of the frame, caption and work-area numbers used by the size
// table above.
TEST(MetricsTest, FixedHeadlessScreen) {
    EXPECT_EQ(plat::SystemMetric(plat::Metric::FrameWidth), 4);
    EXPECT_EQ(plat::SystemMetric(plat::Metric::FrameHeight), 4);
    EXPECT_EQ(plat::SystemMetric(plat::Metric::CaptionHeight), 20);
    EXPECT_EQ(plat::SystemMetric(plat::Metric::ScreenWidth), 1024);
    EXPECT_EQ(plat::SystemMetric(plat::Metric::ScreenHeight), 768);
    plat::Rect work = plat::WorkArea();
    EXPECT_EQ(work.right - work.left, 1024);
    EXPECT_EQ(work.bottom - work.top, 734);
}

// Bytes above 127 come back exactly as set, so the clipboard round trip does no encoding
// conversion.
TEST(ClipboardTest, KeepsBytesAsGiven) {
    const std::string text("a\xE7\xE3o\x80", 5);
    ASSERT_TRUE(plat::SetClipboardText(text));
    std::string back;
    bool has = false;
    ASSERT_TRUE(plat::GetClipboardText(back, has));
    EXPECT_TRUE(has);
    EXPECT_EQ(back, text);
}

// The looped tones also go to the audio log, among the sound device's lines.
TEST(SoundTest, TonesAreWrittenToTheAudioLog) {
    // The log lives in the temp folder. The variable is set only around the play and stop, and the
    // expected "tone 6" carries the image's size of 6 bytes.
    TempFolder folder;
    std::string log = (folder.path() / "audio.log").string();
    ::setenv("KELMAR_AUDIO_LOG", log.c_str(), 1);
    const std::uint8_t image[] = {'R', 'I', 'F', 'F', 0, 0};
    plat::PlayMemorySoundLooped(image, sizeof image);
    plat::StopMemorySound();
    ::unsetenv("KELMAR_AUDIO_LOG");
    EXPECT_EQ(ReadWholeFile(log), "tone 6\ntone stop\n");
}

// The sound log is kept across tests, so only entries after the earlier size are compared. The
// second stop adds nothing, and the null image is refused without an entry. "tone 7" is the 7-byte
// image's size.
TEST(SoundTest, BeepAndLoopedToneAreRecorded) {
    const std::uint8_t image[] = {'R', 'I', 'F', 'F', 1, 2, 3};
    std::size_t before = plat::headless::SoundLog().size();
    plat::MessageBeep();
    ASSERT_TRUE(plat::PlayMemorySoundLooped(image, sizeof image));
    EXPECT_TRUE(plat::headless::TonePlaying());
    plat::StopMemorySound();
    plat::StopMemorySound();  // nothing playing: nothing to record
    EXPECT_FALSE(plat::PlayMemorySoundLooped(nullptr, 10));
    std::vector<std::string> log = plat::headless::SoundLog();
    std::vector<std::string> added(log.begin() + static_cast<long>(before), log.end());
    EXPECT_EQ(added, (std::vector<std::string>{"beep", "tone 7", "tone stop"}));
    EXPECT_EQ(plat::headless::LastToneImage(),
              std::vector<std::uint8_t>(image, image + sizeof image));
    EXPECT_FALSE(plat::headless::TonePlaying());
}

// A 100 x 50 capture stays held through the stretched show until released. A capture of zero width
// is refused.
TEST_F(WindowTest, MagnifierCaptureIsHeldUntilReleased) {
    ASSERT_TRUE(plat::CaptureClient(window_, 100, 50));
    EXPECT_TRUE(plat::headless::CaptureHeld());
    plat::ShowCaptureStretched(window_, plat::Rect{5, 5, 55, 30}, plat::Rect{0, 0, 100, 50});
    EXPECT_EQ(plat::headless::LastStretchSource().right, 55);
    plat::ReleaseCapture(window_);
    EXPECT_FALSE(plat::headless::CaptureHeld());
    EXPECT_FALSE(plat::CaptureClient(window_, 0, 50));
}

}  // namespace
