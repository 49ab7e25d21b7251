// The headless backend: no screen, no keyboard, no sound card. Input comes from the key script
// (KELMAR_KEYS), time is virtual unless KELMAR_REALTIME=1, and what would have been shown or
// played is recorded, for the tests and for the dumps written when the process ends.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <thread>
#include <utility>

#include "platform/headless/headless.h"
#include "platform/headless/headless_mirror.h"
#include "platform/headless/headless_time.h"
#include "platform/headless/key_script.h"
#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "platform/os/visible_text.h"
#include "platform/sound/waveout.h"
#include "platform/sound/waveout_trace.h"
#include "platform/window/backend.h"
#include "platform/window/end_dumps.h"
#include "platform/window/input.h"

namespace plat {
namespace {

constexpr int kScreenWidth = 1024, kScreenHeight = 768;
constexpr int kWorkHeight = 734;  // the screen less a task bar
constexpr int kFrame = 4, kCaption = 20;
constexpr std::size_t kSoundLogLimit = 1024;
// A program that keeps looking for input without ever waiting still gets the next key after
// this many looks.
constexpr int kLooksBeforeNextKey = 10000;
// When other threads post messages (sound devices, voices), an exhausted script ends the
// process only after this long without any message.
constexpr unsigned kQuietBeforeEnd = 3000;
// Otherwise it still gives a thread that is about to post its first message this long.
constexpr unsigned kMessageOnItsWay = 250;

using CellMap = std::map<std::pair<int, int>, headless::DrawnCell>;  // key: y, x

struct WindowRecord {
    std::string caption;
    Rect outer;
    CellMap cells;
};

// The key script and how far the program has taken it.
struct ScriptPlayer {
    std::vector<ScriptStep> steps;
    std::size_t next = 0;
    bool gated = false;
    std::uint64_t gate = 0;  // no key before this time (a `wait`)
    int idleLooks = 0;       // looks without a wait since the last step
    bool given = false;      // a script was given at all (else nobody answers the program)
    bool Exhausted() const { return next >= steps.size(); }
};

void Note(const std::string& text) {
    std::fprintf(stderr, "%s\n", VisibleText(text).c_str());
}

std::vector<ScriptStep> LoadScript(const std::string& utf8) {
    std::vector<std::string> errors;
    std::vector<ScriptStep> steps = ParseKeyScript(utf8, errors);
    for (const std::string& e : errors) Note(e);
    return steps;
}

// Far more keys than any test types; a device or a FIFO named by mistake is refused rather than
// read without end or waited on for ever.
constexpr std::size_t kLargestKeyScript = 16 * 1024 * 1024;

std::vector<ScriptStep> ScriptFromEnvironment() {
    const char* path = std::getenv("KELMAR_KEYS");
    if (!path || !*path) return {};
    std::string text;
    int error = 0;
    const SmallFileRead read = ReadSmallFile(path, kLargestKeyScript, text, &error);
    if (read != SmallFileRead::Read) {
        Note(std::string("key script ") + path + " " +
             SmallFileReadText(read, error, kLargestKeyScript));
        return {};
    }
    return LoadScript(text);
}

bool Inside(const Rect& r, int x, int y) {
    return x >= r.left && x < r.right && y >= r.top && y < r.bottom;
}

void EraseInside(CellMap& cells, const Rect& area) {
    for (auto it = cells.begin(); it != cells.end();) {
        if (Inside(area, it->first.second, it->first.first)) {
            it = cells.erase(it);
        } else {
            ++it;
        }
    }
}

class HeadlessBackend final : public internal::Backend {
public:
    HeadlessBackend() : startWall_(std::chrono::system_clock::now()) {
        startTicks_ = headless::ClockNow();
        script_.steps = ScriptFromEnvironment();
        const char* path = std::getenv("KELMAR_KEYS");
        script_.given = path && *path;
    }

    const char* Name() const override { return "headless"; }

    // ---- time ----
    std::uint64_t TickCount() override { return headless::ClockNow(); }

    void Sleep(unsigned milliseconds) override {
        if (headless::RealTime()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
        } else {
            headless::AdvanceVirtualTime(milliseconds);
        }
    }

    LocalTime Now() override {
        if (headless::RealTime()) return internal::ToLocalTime(std::chrono::system_clock::now());
        auto passed = std::chrono::milliseconds(headless::ClockNow() - startTicks_);
        return internal::ToLocalTime(startWall_ + passed);
    }

    // ---- input ----
    // One script step at a time, like a typist who presses the next key when the program waits
    // for one: a step is delivered when the program waits (WaitMessage), so each key is handled
    // in full, tones and echo included, before the next comes, and the program's own key queue
    // never overflows however long the script is. A step after `wait MS` comes as soon as that
    // time has passed, even while the program is busy (that is how a script interrupts speech).
    // A program that keeps looking without ever waiting still gets the next step after
    // kLooksBeforeNextKey looks, so that it cannot hang.
    void LookForInput(bool waiting) override {
        ScriptPlayer& p = script_;
        while (!p.Exhausted()) {
            ScriptStep& step = p.steps[p.next];
            if (step.kind == ScriptStep::Kind::Clipboard) {
                clipboard_ = step.text;
                hasClipboard_ = true;
                ++p.next;
                continue;
            }
            if (step.kind == ScriptStep::Kind::Wait) {
                p.gate = headless::ClockNow() + step.milliseconds;
                p.gated = true;
                ++p.next;
                continue;
            }
            if (p.gated && headless::ClockNow() < p.gate) return;
            if (!waiting && !p.gated && ++p.idleLooks < kLooksBeforeNextKey) return;
            if (internal::FocusWindow() == 0) return;
            Deliver(step);
            return;
        }
    }

    void WaitForInput(std::uint64_t wakeAt) override {
        ScriptPlayer& p = script_;
        if (!p.Exhausted()) {
            if (p.gated) {
                std::uint64_t now = headless::ClockNow();
                if (now < p.gate) {
                    const std::uint64_t until = wakeAt != 0 ? std::min(p.gate, wakeAt) : p.gate;
                    if (headless::RealTime()) {
                        internal::WaitForPostedMessage(static_cast<unsigned>(until - now));
                    } else {
                        headless::AdvanceVirtualTime(until - now);
                    }
                    return;
                }
            }
            if (internal::FocusWindow() == 0) {
                Note("key script: no window has the keyboard focus to take the next key");
                ExitProcess(3);
            }
            return;
        }
        if (WaveBlocksOutstanding()) {
            WaitForSoundDevice(wakeAt);
            return;
        }
        unsigned quiet = (internal::OtherThreadsPost() || headless::RealTime()) ? kQuietBeforeEnd
                                                                                : kMessageOnItsWay;
        if (internal::WaitForPostedMessage(quiet)) return;
        Note(script_.given ? "key script exhausted"
                           : "no key script (KELMAR_KEYS) gives the key the program waits for");
        ExitProcess(3);
    }

    // ---- windows ----
    void ShowWindow(WindowHandle window, const Rect& outer, const std::string& caption) override {
        WindowRecord& w = windows_[window];
        w.outer = outer;
        w.caption = caption;
    }
    void HideWindow(WindowHandle window) override { windows_.erase(window); }
    void SetCaption(WindowHandle window, const std::string& caption) override {
        windows_[window].caption = caption;
    }
    int SystemMetric(Metric metric) override {
        switch (metric) {
            case Metric::FrameWidth:
            case Metric::FrameHeight:
                return kFrame;
            case Metric::CaptionHeight:
                return kCaption;
            case Metric::ScreenWidth:
                return kScreenWidth;
            case Metric::ScreenHeight:
                return kScreenHeight;
        }
        return 0;
    }
    Rect WorkArea() override { return Rect{0, 0, kScreenWidth, kWorkHeight}; }

    // Fixed metrics from the size asked for, so a run looks the same on every machine.
    bool MakeFont(int height, int width, int, const std::string&, FontMetrics& m) override {
        if (height < 0) height = -height;
        if (width < 0) width = -width;
        m.averageWidth = width > 0 ? width : 8;
        m.height = height > 0 ? height : 16;
        m.externalLeading = 0;
        m.ascent = m.height - m.height / 5;
        m.overhang = 0;
        return true;
    }

    // ---- drawing ----
    void DrawText(WindowHandle window, const FontMetrics& font, int x, int y,
                  const std::uint8_t* bytes, std::size_t count, Colour text,
                  Colour background) override {
        CellMap& cells = windows_[window].cells;
        for (std::size_t i = 0; i < count; ++i) {
            int cellX = x + static_cast<int>(i) * font.averageWidth;
            cells[{y, cellX}] = headless::DrawnCell{true, bytes[i], text, background};
        }
    }

    void CopyPixels(WindowHandle window, const Rect& from, int toX, int toY) override {
        CellMap& cells = windows_[window].cells;
        int dx = toX - from.left, dy = toY - from.top;
        CellMap moved;
        for (const auto& [at, cell] : cells) {
            if (Inside(from, at.second, at.first)) moved[{at.first + dy, at.second + dx}] = cell;
        }
        Rect to{toX, toY, toX + (from.right - from.left), toY + (from.bottom - from.top)};
        EraseInside(cells, to);
        for (const auto& [at, cell] : moved) cells[at] = cell;
    }

    void FillRect(WindowHandle window, const Rect& area, Colour) override {
        EraseInside(windows_[window].cells, area);
    }

    bool CaptureClient(WindowHandle, int, int) override {
        captureHeld_ = true;
        return true;
    }
    void ShowCaptureStretched(WindowHandle, const Rect& source, const Rect& destination) override {
        stretchSource_ = source;
        stretchDestination_ = destination;
    }
    void ReleaseCapture(WindowHandle) override { captureHeld_ = false; }

    void ShowCaret(WindowHandle window, bool visible, const Rect& where) override {
        caret_ = headless::CaretView{window, visible, where};
    }

    // ---- clipboard, sounds, message box ----
    bool SetClipboardText(const std::string& text) override {
        clipboard_ = text;
        hasClipboard_ = true;
        return true;
    }
    bool GetClipboardText(std::string& text, bool& has) override {
        has = hasClipboard_;
        text = hasClipboard_ ? clipboard_ : std::string();
        return true;
    }
    void Beep() override { LogSound("beep"); }
    bool PlayLooped(const std::uint8_t* image, std::size_t size) override {
        toneImage_.assign(image, image + size);
        tonePlaying_ = true;
        LogSound("tone " + std::to_string(size));
        TraceWaveLine("tone " + std::to_string(size));
        return true;
    }
    void StopSound() override {
        if (!tonePlaying_) return;
        tonePlaying_ = false;
        LogSound("tone stop");
        TraceWaveLine("tone stop");
    }
    void ShowMessage(const std::string& text) override { Note("message: " + Cp1252ToUtf8(text)); }

    // ---- the end ----
    void ProcessEnding(const ScreenSnapshot* screen) override {
        if (!script_.given) headless::MirrorUnseenScreen(screen);
        internal::WriteEndDumps(screen, hasClipboard_ ? clipboard_ : std::string());
    }

    // ---- what tests look at ----
    const WindowRecord* Window(WindowHandle window) const {
        auto it = windows_.find(window);
        return it == windows_.end() ? nullptr : &it->second;
    }
    const std::vector<std::string>& Sounds() const { return sounds_; }
    const std::vector<std::uint8_t>& ToneImage() const { return toneImage_; }
    bool TonePlaying() const { return tonePlaying_; }
    const headless::CaretView& CaretState() const { return caret_; }
    bool CaptureHeld() const { return captureHeld_; }
    Rect StretchSource() const { return stretchSource_; }
    Rect StretchDestination() const { return stretchDestination_; }
    void ReplaceScript(std::vector<ScriptStep> steps) {
        script_ = ScriptPlayer{std::move(steps)};
        script_.given = true;
    }
    bool ScriptExhausted() const { return script_.Exhausted(); }

private:
    // A sound card hands its blocks back in its own time (a whole block of speech plays for
    // about six seconds, longer on a slow machine): the script has not run out while the
    // program waits for one of them. On the virtual clock the headless device plays each block
    // at once, so a block still out is one a stuck device keeps: time moves on to the
    // program's alarm, which is when it gives the device up. A sound card (this backend stands
    // in for a missing terminal) is waited for in real time, as its blocks take it.
    void WaitForSoundDevice(std::uint64_t wakeAt) {
        const std::uint64_t now = headless::ClockNow();
        if (headless::RealTime() || wakeAt == 0 || !HeadlessWaveDeviceInUse()) {
            internal::WaitForPostedMessage(internal::SliceBefore(now, wakeAt, kQuietBeforeEnd));
        } else if (!internal::WaitForPostedMessage(kMessageOnItsWay) && wakeAt > now) {
            headless::AdvanceVirtualTime(wakeAt - now);
        }
    }

    void Deliver(const ScriptStep& step) {
        ScriptPlayer& p = script_;
        if (step.kind == ScriptStep::Kind::Close) {
            InputEvent close;
            close.kind = InputEvent::Kind::Close;
            internal::DeliverInput(close);
        } else {
            for (const InputEvent& e : step.events) internal::DeliverInput(e);
        }
        ++p.next;
        p.gated = false;
        p.idleLooks = 0;
    }

    void LogSound(std::string line) {
        if (sounds_.size() >= kSoundLogLimit) sounds_.erase(sounds_.begin());
        sounds_.push_back(std::move(line));
    }

    std::chrono::system_clock::time_point startWall_;
    std::uint64_t startTicks_ = 0;
    ScriptPlayer script_;
    std::map<WindowHandle, WindowRecord> windows_;
    std::string clipboard_;
    bool hasClipboard_ = false;
    std::vector<std::string> sounds_;
    std::vector<std::uint8_t> toneImage_;
    bool tonePlaying_ = false;
    headless::CaretView caret_;
    bool captureHeld_ = false;
    Rect stretchSource_, stretchDestination_;
};

HeadlessBackend* Headless() {
    return dynamic_cast<HeadlessBackend*>(&internal::CurrentBackend());
}

}  // namespace

std::unique_ptr<internal::Backend> internal::MakeHeadlessBackend() {
    return std::make_unique<HeadlessBackend>();
}

namespace headless {

DrawnCell CellAt(WindowHandle window, int x, int y) {
    HeadlessBackend* b = Headless();
    const WindowRecord* w = b ? b->Window(window) : nullptr;
    if (!w) return DrawnCell{};
    auto it = w->cells.find({y, x});
    return it == w->cells.end() ? DrawnCell{} : it->second;
}

std::string DrawnRow(WindowHandle window, int y, int cellWidth, int cells) {
    std::string row;
    for (int i = 0; i < cells; ++i) {
        DrawnCell c = CellAt(window, i * cellWidth, y);
        row += static_cast<char>(c.drawn ? c.byte : ' ');
    }
    return row;
}

std::vector<std::string> SoundLog() {
    HeadlessBackend* b = Headless();
    return b ? b->Sounds() : std::vector<std::string>();
}

std::vector<std::uint8_t> LastToneImage() {
    HeadlessBackend* b = Headless();
    return b ? b->ToneImage() : std::vector<std::uint8_t>();
}

bool TonePlaying() {
    HeadlessBackend* b = Headless();
    return b && b->TonePlaying();
}

CaretView Caret() {
    HeadlessBackend* b = Headless();
    return b ? b->CaretState() : CaretView{};
}

std::string WindowCaption(WindowHandle window) {
    HeadlessBackend* b = Headless();
    const WindowRecord* w = b ? b->Window(window) : nullptr;
    return w ? w->caption : std::string();
}

bool CaptureHeld() {
    HeadlessBackend* b = Headless();
    return b && b->CaptureHeld();
}

Rect LastStretchSource() {
    HeadlessBackend* b = Headless();
    return b ? b->StretchSource() : Rect{};
}

Rect LastStretchDestination() {
    HeadlessBackend* b = Headless();
    return b ? b->StretchDestination() : Rect{};
}

void LoadKeyScript(const std::string& utf8) {
    if (HeadlessBackend* b = Headless()) b->ReplaceScript(LoadScript(utf8));
}

bool KeyScriptExhausted() {
    HeadlessBackend* b = Headless();
    return !b || b->ScriptExhausted();
}

}  // namespace headless
}  // namespace plat
