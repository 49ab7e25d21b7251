// The Braille display's own state and what its two files share: the following of the focus and
// the keys (braille_display.cpp), the connection's life and the notices (braille_connection.cpp).
#pragma once
#include <cstdint>
#include <string>

#include "braille/braille_display.h"
#include "braille/braille_view.h"
#include "platform/braille/brlapi_link.h"

namespace braille {

// What the display follows when the user has not moved it: the field or a row, and the cursor.
struct Followed {
    bool field = false;
    int row = 1;
    int cursor = 0;
    bool operator==(const Followed&) const = default;
};

// Where the display's window is: on the field (place.row is then 1) or on a screen row.
struct View {
    bool onField = false;
    Place place;
};

struct BrailleDisplay {
    // ---- settings and connection ----
    bool started = false;
    bool enabled = true;        // off by LINHA=N or by Ctrl+Shift+F10
    bool configuredOn = false;  // LINHA=S: the user expects a display
    plat::braille::LinkSettings link;
    std::uint64_t nextAttempt = 0;    // tick of the next connection attempt
    std::uint64_t nextKeyPoll = 0;    // tick of the next look for the display's keys
    std::uint64_t nextWidthPoll = 0;  // tick of the next look for an absent display
    bool showing = false;             // a display of some width is connected
    bool toldAbsent = false;          // the user heard that it went (or never came)
    bool triedOnce = false;
    plat::braille::CursorShape cursorShape;  // CURSOR and PISCAR
    std::uint64_t noticeMs = 4000;           // AVISOS: how long a notice stays; 0: never shown

    // ---- the focus, published by the line editor and screen review ----
    const std::string* fieldLine = nullptr;
    const int* fieldCursor = nullptr;
    int fieldRow = 1;
    int fieldColumn = 1;  // the prompt is the row before it
    const int* reviewRow = nullptr;
    const int* reviewColumn = nullptr;

    // ---- the window ----
    Followed followed;
    View view;
    bool panned = false;  // the user moved the window away from what it follows
    Window written;       // the last cells sent
    int writtenWidth = -1;
    bool writtenLowered = false;
    std::uint64_t nextRewrite = 0;  // the same cells are written again then

    // ---- the blinking cursor: raised, then lowered, each for kBlinkPhase ----
    bool cursorLowered = false;
    std::uint64_t nextBlink = 0;

    // ---- a spoken notice flashed over what the display follows ----
    std::string notice;             // empty: none
    std::uint64_t noticeUntil = 0;  // tick when it goes by itself
    int noticeStart = 1;            // its window, panned along it
    Window under;                   // what it covers; a change there (a key) dismisses it

    // ---- a routing key waiting to be taken ----
    bool routePending = false;
    int routeRow = 0, routePosition = 0;

    bool inHook = false;  // the pump's hook is running (speech inside it pumps again)
};

BrailleDisplay& TheDisplay();

// ---- braille_connection.cpp ----
// Reads [BRAILLE] of KELMAR.INI.
void ReadBrailleSettings(BrailleDisplay& d);
// Starts, finishes or notices the loss of the connection; true while a display can be written.
bool KeepConnection(BrailleDisplay& d);
// Tells the user: spoken at the next key wait, and on standard error at once when `onStderr`.
void Tell(const std::string& text, bool onStderr);
void ToggleDisplay();
// Sets the alarm that brings the program's waits back to look at the display again.
void ScheduleNextLook(const BrailleDisplay& d);

// ---- braille_notice.cpp ----
// The window a notice shows instead of `under` (what the display follows), while it stands; an
// empty window when there is none (gone by time, or dismissed by a change under it).
Window NoticeWindow(BrailleDisplay& d, const Window& under, int width);
// Panning along a long notice; false when there is none to pan.
bool PanNotice(BrailleDisplay& d, bool right, int width);
void DismissNotice(BrailleDisplay& d);
// The cursor's phase now (lowered or raised), turning it when its time came; the cursor is
// raised again at once when the cells or the cursor change.
bool CursorLoweredNow(BrailleDisplay& d, const Window& window);
// The next tick something on the display changes by itself (a blink, a notice going), 0: none.
std::uint64_t NextTimedChange(const BrailleDisplay& d);

// ---- braille_display.cpp ----
// Shows what the display follows now, if it changed since the last write.
void RefreshDisplay(BrailleDisplay& d);
// The window must be written again whatever was sent before (a new connection).
void ForgetWritten(BrailleDisplay& d);

}  // namespace braille
