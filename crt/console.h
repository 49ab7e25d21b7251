// The one console window of the process, shared by the screen, keyboard and window modules of
// the console. Nothing outside crt/ includes this header except the console's own tests.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "crt/crt.h"
#include "platform/os/messages.h"
#include "platform/window/window.h"

constexpr int kScreenColumns = 80;
constexpr int kScreenRows = 25;
constexpr int kKeyQueueCapacity = 64;
constexpr std::size_t kToneImageSize = 11071;

struct ConsoleWindow {
    // ---- screen ----
    // The planes are fixed arrays: "allocated" means in use between the window's creation and
    // destruction. Their contents outlive the window so that the final screen can be dumped.
    std::array<std::uint8_t, kScreenRows * kScreenColumns> screenChars{};
    std::array<std::uint8_t, kScreenRows * kScreenColumns> screenAttrs{};
    bool planesAllocated = false;
    bool planesEverAllocated = false;
    int cursorX = 0;  // 0..80; 80 is one past the last column (wrap deferred)
    int cursorY = 0;  // 0..24
    std::uint8_t currentAttribute = 0x0F;
    std::array<std::uint8_t, 16> colourMap{};
    int cellWidth = 8, cellHeight = 16, cellAscent = 12;
    int textOverhang = 0;
    plat::WindowHandle window = 0;
    bool open = false;
    bool painting = false;

    // ---- keyboard ----
    std::array<std::uint8_t, kKeyQueueCapacity> keyQueue{};
    int keyCount = 0;
    bool waiting = false;
    bool focused = false;
    bool breakKeyEnabled = true;
    bool keysDescribed = false;  // key help: the console's keys described, not performed
    int brailleMode = 0;
    std::uint8_t chord = 0;
    std::uint8_t held = 0;
    bool capital = false, capsLock = false, numberMode = false;
    std::vector<std::uint8_t> toneImage;  // empty: no tone playing
    bool caretShown = false;
    bool toldNoChords = false;  // the chord keyboard was refused, and the user told why
    std::string noticeToSay;    // shown already, to be said at the next key wait
    NoticeSpeaker noticeSpeaker = nullptr;
    DisplayHooks displayHooks;  // a Braille display's module, when one started

    // ---- settings and lifecycle ----
    bool fixedColours = false;
    bool scrollByCopy = false;
    bool maximise = false;
    int zoomFactor = 2;
    int configuredBrailleMode = 0;
    std::string fontFace;
    int fontWidth = 0, fontHeight = 0, fontWeight = 0;
    plat::FontHandle font = 0;
    std::string windowCaption;
    int outerWidth = 0, outerHeight = 0;
    bool zooming = false;
    WaveDoneHandler waveDone = nullptr;
    bool ended = false;  // the process is ending: output is no longer shown
};

// The console's state; lives for the whole process.
ConsoleWindow& TheConsole();

// ---- screen (crt/screen.cpp) ----
void AllocatePlanes();
void ReleasePlanes();
void PaintConsole(plat::WindowHandle window);
void DrawRowSpan(int row, int firstColumn, int endColumn);
plat::Colour PaletteColour(int code);

// ---- keyboard (crt/keyboard.cpp) ----
// Each returns true when the message counts as handled.
bool HandleKeyDown(std::uint32_t key, bool systemKey);
bool HandleKeyUp(std::uint32_t key);
bool HandleCharacter(std::uint8_t c);
void HandleFocusGained();
void HandleFocusLost();
// The caret goes while the magnifier shows, and comes back (where the cursor now is, at the
// current cell size) when a key wait still needs it.
void HideInputCaret();
void RestoreInputCaret();
// The looping tone's wave image for a frequency (header and samples, kToneImageSize bytes).
std::vector<std::uint8_t> BuildToneImage(std::uint16_t frequency);
// One code from the chord table for the given dots (0..63).
std::uint8_t BrailleChordByte(int dots);

// ---- window (crt/window.cpp) ----
struct WindowSettings {
    std::array<std::uint8_t, 16> colourMap{};
    bool fixedColours = false;
    bool scrollByCopy = false;
    bool maximise = false;
    std::uint8_t attribute = 0x0F;
    int brailleMode = 0;
    int zoomFactor = 2;
    std::string fontFace;
    int fontWidth = 0, fontHeight = 0;
};
// Reads the display settings of KELMAR.INI (Windows folder copy only).
WindowSettings ReadWindowSettings();

// ---- standard streams (crt/console_stream.cpp) ----
void BindConsoleStreams();
// Shows what ConsoleOutput holds now, if anything.
void FlushConsoleOutput();
