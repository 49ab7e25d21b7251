// The Braille display's connection over its life: the settings of KELMAR.INI, attempts at a
// modest rate while there is no server, the loss of the server or of the display, the key that
// turns the display off and on, and the notices that tell the user.
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "braille/braille_state.h"
#include "crt/crt.h"
#include "platform/braille/tty_path.h"
#include "platform/os/clock.h"
#include "platform/os/cp1252.h"
#include "platform/os/messages.h"
#include "platform/os/profile.h"
#include "platform/window/window.h"

namespace braille {
namespace {

namespace link = plat::braille;

constexpr char kIniName[] = "KELMAR.INI";
constexpr std::size_t kSettingCapacity = 256;
// While there is no server, an attempt every two seconds: a server that comes back is found
// soon, and a failed attempt on the local socket costs next to nothing.
constexpr std::uint64_t kAttemptInterval = 2000;
// An absent display (unplugged, or BRLTTY still starting its driver) is looked for every second.
constexpr std::uint64_t kWidthInterval = 1000;
// While connecting, the waits come back this often to take the result. Once connected, a key
// of the display wakes them (the link's watcher); they come back every second all the same.
constexpr std::uint64_t kConnectingInterval = 20;
constexpr std::uint64_t kConnectedInterval = 1000;

constexpr long kLongestNotice = 3600;  // seconds; a notice longer is a typing slip
constexpr char kLostNotice[] = "Linha braille desconectada; o programa segue sem ela.";
constexpr char kBackNotice[] = "Linha braille conectada.";
constexpr char kNoServerNotice[] = "Sem linha braille: o servidor BrlAPI n\xe3o responde";
constexpr char kOffNotice[] = "Linha braille desligada.";
constexpr char kOnNotice[] = "Linha braille ligada.";

std::string ReadSetting(const char* key) {
    return plat::GetProfileString("BRAILLE", key, "", kSettingCapacity, kIniName);
}

void Unknown(const char* key, const std::string& value) {
    const std::string text = std::string("KELMAR.INI: [BRAILLE] ") + key + "=" + value +
                             " n\xe3o vale; fica o padr\xe3o";
    std::fprintf(stderr, "%s\n", plat::Cp1252ToUtf8(text).c_str());
}

char FirstLetter(const std::string& value) {
    return value.empty() ? '\0'
                         : static_cast<char>(std::toupper(static_cast<unsigned char>(value[0])));
}

// The display was there and is gone: said once, until it comes back.
void DisplayGone(BrailleDisplay& d) {
    if (d.showing && !d.toldAbsent) {
        Tell(kLostNotice, true);
        d.toldAbsent = true;
    }
    d.showing = false;
}

void DisplayCame(BrailleDisplay& d) {
    if (d.showing) return;
    if (d.toldAbsent) Tell(kBackNotice, true);
    d.toldAbsent = false;
    d.showing = true;
    ForgetWritten(d);
}

void AttemptFailed(BrailleDisplay& d, const std::string& why, std::uint64_t now) {
    d.nextAttempt = now + kAttemptInterval;
    const bool firstAttempt = !d.triedOnce;
    d.triedOnce = true;
    // Unless the user said a display is there, no server simply means no display.
    if (firstAttempt && d.configuredOn && !d.toldAbsent) {
        Tell(std::string(kNoServerNotice) + (why.empty() ? "." : " (" + why + ")."), true);
        d.toldAbsent = true;
    }
}

bool FollowWidth(BrailleDisplay& d, std::uint64_t now) {
    if (link::DisplayWidth() == 0 && now >= d.nextWidthPoll) {
        d.nextWidthPoll = now + kWidthInterval;
        link::RefreshDisplayWidth();
    }
    if (link::CurrentLinkState() != link::LinkState::Up) {
        DisplayGone(d);
        d.nextAttempt = now + kAttemptInterval;
        return false;
    }
    if (link::DisplayWidth() == 0) {
        DisplayGone(d);
        return false;
    }
    DisplayCame(d);
    return true;
}

// CURSOR: "78" (the default) or "12345678", the dots raised under the cursor; PISCAR: N keeps it
// steady. AVISOS: the seconds a notice stays on the display, 0 for never. A value that means
// nothing keeps the default, and says so.
void ReadShownSettings(BrailleDisplay& d) {
    const std::string cursor = ReadSetting("CURSOR");
    if (cursor == "12345678") {
        d.cursorShape.dots = 0xFF;
    } else if (!cursor.empty() && cursor != "78") {
        Unknown("CURSOR", cursor);
    }
    const char blink = FirstLetter(ReadSetting("PISCAR"));
    d.cursorShape.blinking = blink != 'N';
    const std::string notice = ReadSetting("AVISOS");
    if (notice.empty()) return;
    char* end = nullptr;
    const long seconds = std::strtol(notice.c_str(), &end, 10);
    if (*end != 0 || seconds < 0 || seconds > kLongestNotice) {
        Unknown("AVISOS", notice);
        return;
    }
    d.noticeMs = static_cast<std::uint64_t>(seconds) * 1000;
}

// The program's place among the server's ttys, taken when a connection starts: the window may
// have opened since the last one.
void FindOwnTty(BrailleDisplay& d) {
    d.link.ttyPath = link::TtyPathOf(link::TtyPlaceHere(plat::ShownWindowX11Id()));
}

}  // namespace

void ReadBrailleSettings(BrailleDisplay& d) {
    // KELMAR_BRAILLE, when set, stands for LINHA for this run only (a script that must leave the
    // display to BRLTTY, or a program started for a moment).
    const char* forced = std::getenv("KELMAR_BRAILLE");
    const char on = FirstLetter(forced != nullptr && *forced != 0 ? forced : ReadSetting("LINHA"));
    d.enabled = on != 'N';
    d.configuredOn = on == 'S';
    d.link.host = ReadSetting("SERVIDOR");
    d.link.auth = ReadSetting("CHAVE");
    ReadShownSettings(d);
}

bool KeepConnection(BrailleDisplay& d) {
    if (!d.enabled) return false;
    const std::uint64_t now = plat::TickCount();
    std::string why;
    switch (link::PollLink(why)) {
        case link::LinkState::Down:
            if (!why.empty()) AttemptFailed(d, why, now);
            DisplayGone(d);
            if (now >= d.nextAttempt) {
                d.nextAttempt = now + kAttemptInterval;
                FindOwnTty(d);
                link::StartConnecting(d.link);
            }
            return false;
        case link::LinkState::Connecting:
            return false;
        case link::LinkState::Up:
            d.triedOnce = true;
            return FollowWidth(d, now);
    }
    return false;
}

void Tell(const std::string& text, bool onStderr) {
    if (onStderr) {
        std::fprintf(stderr, "%s\n", plat::Cp1252ToUtf8(text).c_str());
        std::fflush(stderr);
    }
    SayAtNextKeyWait(text);
}

void ToggleDisplay() {
    BrailleDisplay& d = TheDisplay();
    d.enabled = !d.enabled;
    if (d.enabled) {
        d.nextAttempt = 0;
        d.triedOnce = false;
        d.toldAbsent = false;
        Tell(kOnNotice, false);
        return;
    }
    link::Disconnect();
    d.showing = false;
    Tell(kOffNotice, false);
}

void ScheduleNextLook(const BrailleDisplay& d) {
    if (!d.enabled) return;
    const std::uint64_t now = plat::TickCount();
    switch (link::CurrentLinkState()) {
        case link::LinkState::Down:
            plat::WakeAt(std::max(d.nextAttempt, now + 1));
            break;
        case link::LinkState::Connecting:
            plat::WakeAt(now + kConnectingInterval);
            break;
        case link::LinkState::Up: {
            std::uint64_t next = now + (d.showing ? kConnectedInterval : kWidthInterval);
            if (const std::uint64_t timed = NextTimedChange(d)) next = std::min(next, timed);
            plat::WakeAt(std::max(next, now + 1));
            break;
        }
    }
}

}  // namespace braille
