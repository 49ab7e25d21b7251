// What the headless backend has recorded, for tests: what was drawn, played and shown, and a
// way to give it a key script without the environment.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/window.h"

namespace plat::headless {

// The last byte drawn in the cell whose top-left corner is at client pixel x, y. Drawing puts
// one byte per cell of the font's average width; fills and erased areas remove cells, and
// CopyPixels moves them.
struct DrawnCell {
    bool drawn = false;
    std::uint8_t byte = ' ';
    Colour text, background;
};
DrawnCell CellAt(WindowHandle window, int x, int y);
// `cells` bytes of the row at pixel y, from x = 0 in steps of cellWidth; a blank for a cell
// nothing was drawn in.
std::string DrawnRow(WindowHandle window, int y, int cellWidth, int cells);

// Sounds in the order they were asked for: "beep", "tone SIZE" (a looped memory image of SIZE
// bytes) and "tone stop".
std::vector<std::string> SoundLog();
// The image of the last tone started, and whether it is still playing.
std::vector<std::uint8_t> LastToneImage();
bool TonePlaying();

struct CaretView {
    WindowHandle window = 0;  // 0: no caret
    bool visible = false;
    Rect where;
};
CaretView Caret();

std::string WindowCaption(WindowHandle window);
// The last magnifier view: source and destination of ShowCaptureStretched, and whether a
// capture is held.
bool CaptureHeld();
Rect LastStretchSource();
Rect LastStretchDestination();

// Replaces what is left of the key script with this one (UTF-8, the KELMAR_KEYS format). Errors
// are written to standard error as when the file is read.
void LoadKeyScript(const std::string& utf8);
bool KeyScriptExhausted();

}  // namespace plat::headless
