// What the display shows for a moment over what it follows: a spoken notice, flashed as other
// screen readers flash their messages, and the blinking cursor's phases.
#include <algorithm>

#include "braille/braille_state.h"
#include "platform/os/clock.h"

namespace braille {
namespace {

constexpr std::uint64_t kBlinkPhase = 500;  // ms raised, then as long lowered

bool SameWindow(const Window& a, const Window& b) {
    return a.cells == b.cells && a.cursorCell == b.cursorCell;
}

}  // namespace

void FlashNotice(const std::string& text) {
    BrailleDisplay& d = TheDisplay();
    if (d.noticeMs == 0 || text.empty()) return;
    d.notice = text;
    d.noticeStart = 1;
    d.noticeUntil = plat::TickCount() + d.noticeMs;
    d.under = Window{};
    d.under.cursorCell = -2;  // taken at the first showing
}

void DismissNotice(BrailleDisplay& d) {
    d.notice.clear();
    d.noticeUntil = 0;
}

Window NoticeWindow(BrailleDisplay& d, const Window& under, int width) {
    if (d.notice.empty()) return {};
    if (plat::TickCount() >= d.noticeUntil) {
        DismissNotice(d);
        return {};
    }
    if (d.under.cursorCell == -2) {
        d.under = under;
    } else if (!SameWindow(d.under, under)) {
        DismissNotice(d);  // a key changed what the display follows
        return {};
    }
    return CellsOf({d.notice, 0}, d.noticeStart, width);
}

bool PanNotice(BrailleDisplay& d, bool right, int width) {
    if (d.notice.empty() || width <= 0) return false;
    const int length = static_cast<int>(d.notice.size());
    const int start = right ? d.noticeStart + width : d.noticeStart - width;
    if (start < 1 || start > length) {
        DismissNotice(d);  // past its end: back to what the display follows
        return true;
    }
    d.noticeStart = start;
    d.noticeUntil = plat::TickCount() + d.noticeMs;  // time to read the rest
    return true;
}

bool CursorLoweredNow(BrailleDisplay& d, const Window& window) {
    if (!d.cursorShape.blinking || window.cursorCell < 0) return false;
    const std::uint64_t now = plat::TickCount();
    if (!SameWindow(window, d.written) || d.nextBlink == 0) {
        d.cursorLowered = false;  // a key moved it: shown at once
        d.nextBlink = now + kBlinkPhase;
    } else if (now >= d.nextBlink) {
        d.cursorLowered = !d.cursorLowered;
        d.nextBlink = now + kBlinkPhase;
    }
    return d.cursorLowered;
}

std::uint64_t NextTimedChange(const BrailleDisplay& d) {
    std::uint64_t next = d.notice.empty() ? 0 : d.noticeUntil;
    const bool blinks = d.cursorShape.blinking && d.written.cursorCell >= 0 && d.notice.empty();
    if (blinks && d.nextBlink != 0) next = next == 0 ? d.nextBlink : std::min(next, d.nextBlink);
    return next;
}

}  // namespace braille
