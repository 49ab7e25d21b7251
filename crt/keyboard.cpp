// Keys of the console: the key queue in the PC key-code convention, the six-key Braille chord
// keyboard with its tones, the key waits and the message pump that every wait of the system
// goes through.
#include <algorithm>
#include <cstdio>

#include "crt/console.h"
#include "crt/crt.h"
#include "platform/os/clock.h"
#include "platform/os/messages.h"
#include "platform/os/process.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"
#include "text/ansi_text.h"

namespace {

struct ExtendedKey {
    std::uint32_t key;
    std::uint8_t code;
    std::uint8_t ctrlCode;
};

// Searched in this order; the first matching row is used.
constexpr ExtendedKey kExtendedKeyTable[] = {
    {plat::kKeyF1, 59, 94},      {plat::kKeyF1 + 1, 60, 95},  {plat::kKeyF1 + 2, 61, 96},
    {plat::kKeyF1 + 3, 62, 97},  {plat::kKeyF1 + 4, 63, 98},  {plat::kKeyF1 + 5, 64, 99},
    {plat::kKeyF1 + 6, 65, 100}, {plat::kKeyF1 + 7, 66, 101}, {plat::kKeyF1 + 8, 67, 102},
    {plat::kKeyF1 + 9, 68, 103}, {plat::kKeyF11, 69, 104},    {plat::kKeyF12, 70, 105},
    {plat::kKeyInsert, 82, 255}, {plat::kKeyDelete, 83, 83},  {plat::kKeyHome, 71, 119},
    {plat::kKeyEnd, 79, 117},    {plat::kKeyPageUp, 73, 132}, {plat::kKeyPageDown, 81, 118},
    {plat::kKeyUp, 72, 113},     {plat::kKeyDown, 80, 114},   {plat::kKeyLeft, 75, 115},
    {plat::kKeyRight, 77, 116},
};
constexpr std::uint8_t kShiftInsertCode = 254;
constexpr std::uint8_t kShiftTabCode = 15;

//                                    A   B   C   D   E   F   G   H   I   J   K   L   M
constexpr std::uint8_t kAltLetterCodes[26] = {30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,
                                              //  N   O   P   Q   R   S   T   U   V   W   X   Y
                                              49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21,
                                              //  Z
                                              44};
//                                            0    1    2    3    4    5    6    7    8    9
constexpr std::uint8_t kAltDigitCodes[10] = {129, 120, 121, 122, 123, 124, 125, 126, 127, 128};

// Index: dots 1-3 as bits 1, 2, 4 plus dots 4-6 as bits 8, 16, 32.
constexpr std::uint8_t kBrailleChordTable[64] = {
    32,  97,  44,  98,  39,  107, 59,  108,  // 0
    94,  99,  105, 102, 237, 109, 115, 112,  // 8
    126, 101, 58,  104, 42,  111, 33,  114,  // 16
    172, 100, 106, 103, 227, 110, 116, 113,  // 24
    253, 226, 63,  234, 45,  117, 34,  118,  // 32
    123, 238, 245, 224, 243, 120, 232, 231,  // 40
    36,  251, 255, 252, 125, 122, 61,  225,  // 48
    95,  244, 119, 239, 35,  121, 250, 233,  // 56
};
constexpr std::uint8_t kNoCharacter = 254;
constexpr std::uint8_t kNumberSign = 35;
constexpr std::uint8_t kCapitalSign = 123;
constexpr std::uint8_t kSpaceDot = 64;
constexpr char kNoChordsMessage[] =
    "O teclado braille n\xe3o funciona aqui: este terminal n\xe3o informa quando as teclas s\xe3o "
    "soltas.";

bool CtrlHeld() {
    return plat::KeyHeld(plat::kKeyControl);
}
bool AltHeld() {
    return plat::KeyHeld(plat::kKeyAlt);
}
bool ShiftHeld() {
    return plat::KeyHeld(plat::kKeyShift);
}

bool IsLetterKey(std::uint32_t key) {
    return key >= plat::kKeyA && key < plat::kKeyA + 26;
}
bool IsDigitKey(std::uint32_t key) {
    return key >= plat::kKey0 && key < plat::kKey0 + 10;
}

// The dot bit of a chord key, 0 for every other key.
std::uint8_t ChordBit(std::uint32_t key) {
    switch (key) {
        case 'F':
            return 1;
        case 'D':
            return 2;
        case 'S':
            return 4;
        case 'J':
            return 8;
        case 'K':
            return 16;
        case 'L':
            return 32;
        case plat::kKeySpace:
            return kSpaceDot;
        default:
            return 0;
    }
}

int FreeSlots() {
    return kKeyQueueCapacity - TheConsole().keyCount;
}

void QueueCode(std::uint8_t code) {
    ConsoleWindow& con = TheConsole();
    if (con.keyCount < kKeyQueueCapacity) con.keyQueue[con.keyCount++] = code;
}

// Two-byte codes go in whole or not at all.
void QueueExtended(std::uint8_t code) {
    if (FreeSlots() < 2) return;
    QueueCode(0);
    QueueCode(code);
}

void ClearSigns() {
    ConsoleWindow& con = TheConsole();
    con.capital = false;
    con.capsLock = false;
    con.numberMode = false;
}

void ShowInputCaret() {
    ConsoleWindow& con = TheConsole();
    if (con.zooming) return;  // it would stand at its unmagnified place over the zoomed view
    plat::CreateCaret(con.window, con.cellWidth, 2);
    plat::SetCaretPos(con.cursorX * con.cellWidth, con.cursorY * con.cellHeight + con.cellAscent);
    plat::ShowCaret(con.window);
    con.caretShown = true;
}

void RemoveInputCaret() {
    ConsoleWindow& con = TheConsole();
    if (!con.caretShown) return;
    plat::DestroyCaret();
    con.caretShown = false;
}

void SoundTone(std::uint16_t frequency) {
    PlayTone(frequency);
    DelayMs(200);
    StopTone();
}

// Number sign, capital sign and their states, for the chord keyboard's mode 2.
std::uint8_t ApplySignRules(std::uint8_t c) {
    ConsoleWindow& con = TheConsole();
    if (con.numberMode) {
        if (c == '\'') {
            c = '.';
        } else if (c >= 'a' && c <= 'i') {
            c = static_cast<std::uint8_t>('1' + (c - 'a'));
        } else if (c == 'j') {
            c = '0';
        } else if (c == '~') {
            con.numberMode = false;
        }
    }
    // Accented letters too: the capital sign before ç gives Ç.
    if (con.capital || con.capsLock) c = ptbr::AnsiUpper(c);
    if (c == kNumberSign) {
        con.numberMode = true;
        return kNoCharacter;
    }
    if (c == kCapitalSign) {
        if (con.capital) con.capsLock = true;
        con.capital = true;
        return kNoCharacter;
    }
    con.capital = false;
    return c;
}

// The character of a chord (dots 1 to 6 and the Space bit), with the signs of mode 2 or without.
std::uint8_t ChordCharacter(std::uint8_t chord, bool signs) {
    if (chord & kSpaceDot) {
        ClearSigns();
        return chord == kSpaceDot ? ' ' : kBrailleChordTable[chord & 63] & 31;
    }
    const std::uint8_t c = kBrailleChordTable[chord & 63];
    return signs ? ApplySignRules(c) : c;
}

void QueueCharacter(std::uint8_t c) {
    if (c != kNoCharacter && FreeSlots() >= 1) QueueCode(c);
}

void EmitChord() {
    ConsoleWindow& con = TheConsole();
    QueueCharacter(ChordCharacter(con.chord, con.brailleMode == 2));
    con.chord = 0;
}

// The chord keyboard's second pair, Ctrl+Shift+F11 (on, next mode) and Ctrl+Shift+F12 (off):
// desktops take Ctrl+Alt+F11/F12 to switch to a text console, so those never arrive there, and
// no common desktop, window manager or terminal takes these. Ctrl+Shift+F10 turns the Braille
// display off and on. True when the key was one of them.
bool HandleChordPairKey(std::uint32_t key) {
    if (!CtrlHeld() || !ShiftHeld() || AltHeld()) return false;
    if (key == plat::kKeyF10) {
        if (TheConsole().displayHooks.toggle) TheConsole().displayHooks.toggle();
        return true;
    }
    if (key == plat::kKeyF12) {
        SetBrailleMode(0);
        return true;
    }
    if (key == plat::kKeyF11) {
        SetBrailleMode(TheConsole().brailleMode + 1);
        return true;
    }
    return false;
}

// Alt with Ctrl+F11/F12, a letter or a digit; false when the key goes on as a plain key.
bool HandleAltKey(std::uint32_t key) {
    ConsoleWindow& con = TheConsole();
    if (CtrlHeld() && key == plat::kKeyF12) {
        SetBrailleMode(0);
        return true;
    }
    if (CtrlHeld() && key == plat::kKeyF11) {
        SetBrailleMode(con.brailleMode + 1);
        return true;
    }
    if (IsDigitKey(key)) {
        QueueExtended(kAltDigitCodes[key - plat::kKey0]);
        return true;
    }
    if (IsLetterKey(key)) {
        QueueExtended(kAltLetterCodes[key - plat::kKeyA]);
        return true;
    }
    return false;
}

// Outside the key handling, where speech may wait for its end (and a key may cut it).
void SayPendingNotice() {
    ConsoleWindow& con = TheConsole();
    if (con.noticeToSay.empty()) return;
    const std::string text = std::move(con.noticeToSay);
    con.noticeToSay.clear();
    if (con.displayHooks.notice) con.displayHooks.notice(text);
    if (con.noticeSpeaker) con.noticeSpeaker(text);
}

bool IsBreakKey(std::uint32_t key) {
    return key == plat::kKeyCancel || (key == plat::kKeyBreak && CtrlHeld());
}

// What the console's own keys do, as key help says it; nullptr for a key that is not one of them
// (and goes on to the program, whose key help describes it).
const char* WindowKeyDescription(std::uint32_t key, bool systemKey) {
    const bool alt = AltHeld() || systemKey;
    if (IsBreakKey(key)) return "interrompe o programa";
    if (alt && !CtrlHeld() && key == plat::kKeyF4) return "fecha o programa";
    const bool pair = CtrlHeld() && (ShiftHeld() || alt);
    if (pair && key == plat::kKeyF10 && !alt) return "liga e desliga a linha braille";
    if (pair && key == plat::kKeyF11)
        return "liga o teclado braille de acordes ou passa ao modo seguinte";
    if (pair && key == plat::kKeyF12) return "desliga o teclado braille de acordes";
    return nullptr;
}

// With key help on, a key of the console's own is described and goes no further.
bool DescribeWindowKey(std::uint32_t key, bool systemKey) {
    const char* description = WindowKeyDescription(key, systemKey);
    if (description == nullptr) return false;
    TheConsole().noticeToSay = description;
    return true;
}

void DispatchPending(plat::WindowHandle filter) {
    plat::Message msg;
    while (plat::PeekMessage(msg, filter)) {
        if (msg.id == plat::kMsgQuit) AbortProgram();
        plat::TranslateMessage(msg);
        plat::DispatchMessage(msg);
    }
}

}  // namespace

std::uint8_t BrailleChordByte(int dots) {
    return kBrailleChordTable[dots & 63];
}

bool HandleKeyDown(std::uint32_t key, bool systemKey) {
    ConsoleWindow& con = TheConsole();
    if (con.keysDescribed && DescribeWindowKey(key, systemKey)) return true;
    if (systemKey && con.breakKeyEnabled &&
        !(AltHeld() && (key == plat::kKeyLeft || key == plat::kKeyRight))) {
        return false;
    }
    if (con.breakKeyEnabled && IsBreakKey(key)) AbortProgram();
    if (HandleChordPairKey(key)) return true;
    if (AltHeld() && HandleAltKey(key)) return true;
    const std::uint8_t bit = ChordBit(key);
    if (!CtrlHeld() && con.brailleMode != 0 && bit != 0) {
        con.chord |= bit;
        con.held |= bit;
        return true;
    }
    if (FreeSlots() < 2) return true;
    for (const ExtendedKey& row : kExtendedKeyTable) {
        if (row.key != key) continue;
        if (CtrlHeld()) {
            QueueExtended(row.ctrlCode);
        } else if (key == plat::kKeyInsert && ShiftHeld()) {
            QueueExtended(kShiftInsertCode);
        } else {
            QueueExtended(row.code);
        }
        break;
    }
    return true;
}

bool HandleKeyUp(std::uint32_t key) {
    ConsoleWindow& con = TheConsole();
    if (con.brailleMode == 0) return false;
    if (CtrlHeld() || (key != plat::kKeySpace && !IsLetterKey(key))) {
        ClearSigns();
        return false;
    }
    con.held &= static_cast<std::uint8_t>(~ChordBit(key));
    if (con.held != 0) return true;
    EmitChord();
    return true;
}

bool HandleCharacter(std::uint8_t c) {
    ConsoleWindow& con = TheConsole();
    const bool letterOrSpace = c == ' ' || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
    if (con.brailleMode != 0 && letterOrSpace) return true;
    if (FreeSlots() < 1) return true;
    if (c == 9 && ShiftHeld() && !CtrlHeld() && !AltHeld()) {
        // Back-tab, in the PC convention: screen review moves to the field before with it, and
        // as a plain Tab it could never be told from Tab.
        QueueExtended(kShiftTabCode);
    } else if (c == 8) {
        QueueCode(CtrlHeld() ? 127 : 8);
    } else if (c == 13) {
        QueueCode(CtrlHeld() ? 10 : 13);
    } else {
        QueueCode(c);
    }
    return true;
}

void HideInputCaret() {
    RemoveInputCaret();
}

void RestoreInputCaret() {
    ConsoleWindow& con = TheConsole();
    if (con.waiting && con.focused) ShowInputCaret();
}

void HandleFocusGained() {
    ConsoleWindow& con = TheConsole();
    con.focused = true;
    if (con.waiting) ShowInputCaret();
}

void HandleFocusLost() {
    ConsoleWindow& con = TheConsole();
    if (con.waiting) RemoveInputCaret();
    con.focused = false;
}

void RefreshDisplayNow() {
    if (TheConsole().displayHooks.pump) TheConsole().displayHooks.pump();
}

void PumpMessages() {
    DispatchPending(0);
    RefreshDisplayNow();
}

void SetDisplayHooks(const DisplayHooks& hooks) {
    TheConsole().displayHooks = hooks;
}

bool QueueKeyCodes(const std::uint8_t* codes, int count) {
    if (count < 0 || FreeSlots() < count) return false;
    for (int i = 0; i < count; ++i) QueueCode(codes[i]);
    return true;
}

void TypeBrailleChord(int dots) {
    constexpr int kDot7 = 64, kDot8 = 128, kSpaceBar = 256;
    const int six = dots & 63;
    if (!(dots & kSpaceBar) && six == 0) {
        if (dots == kDot7) QueueCharacter(8);
        if (dots == kDot8) QueueCharacter(13);
        return;
    }
    const auto chord = static_cast<std::uint8_t>(six | ((dots & kSpaceBar) ? kSpaceDot : 0));
    std::uint8_t c = ChordCharacter(chord, TheConsole().brailleMode != 1);
    if (dots & kDot7) c = ptbr::AnsiUpper(c);
    QueueCharacter(c);
}

std::uint8_t PlainChordCharacter(int dots) {
    return kBrailleChordTable[dots & 63];
}

bool KeyAvailable() {
    OpenConsoleWindow();
    PumpMessages();
    return TheConsole().keyCount > 0;
}

std::uint8_t ReadKeyCode() {
    ConsoleWindow& con = TheConsole();
    if (!KeyAvailable()) {
        con.waiting = true;
        if (con.focused) ShowInputCaret();
        do {
            SayPendingNotice();
            plat::WaitMessage();
        } while (!KeyAvailable());
        if (con.focused) RemoveInputCaret();
        con.waiting = false;
    }
    const std::uint8_t code = con.keyQueue[0];
    std::copy(con.keyQueue.begin() + 1, con.keyQueue.begin() + con.keyCount, con.keyQueue.begin());
    --con.keyCount;
    return code;
}

// The line always ends with CR LF; a buffer too small for it gets what fits.
std::uint16_t ReadConsoleLine(std::uint8_t* buffer, std::uint16_t size) {
    const int capacity = size;
    int i = 0;
    std::uint8_t c;
    do {
        c = ReadKeyCode();
        if (c == 8) {
            if (i > 0) {
                --i;
                WriteCharToScreen(8);
            }
        } else if (c >= 32 && i < capacity - 2) {
            buffer[i++] = c;
            WriteCharToScreen(c);
        }
    } while (c != 13);
    const std::uint8_t lineEnd[2] = {13, 10};
    int stored = i;
    for (std::uint8_t b : lineEnd) {
        if (stored < capacity) buffer[stored++] = b;
    }
    WriteToScreen(lineEnd, 2);
    return static_cast<std::uint16_t>(stored);
}

void DelayMs(std::uint16_t milliseconds) {
    plat::Sleep(milliseconds);
    PumpMessages();
    if (TheConsole().window != 0) DispatchPending(TheConsole().window);
}

void SayAtNextKeyWait(const std::string& text) {
    TheConsole().noticeToSay = text;
}

void SetKeysDescribed(bool on) {
    TheConsole().keysDescribed = on;
}

bool KeysDescribed() {
    return TheConsole().keysDescribed;
}

void SetNoticeSpeaker(NoticeSpeaker speaker) {
    TheConsole().noticeSpeaker = speaker;
}

void SetBrailleMode(int mode) {
    ConsoleWindow& con = TheConsole();
    if (mode > 2) mode = 1;
    if (mode < 0) mode = 0;
    if (mode != 0 && !plat::KeyReleasesReported()) {
        // Chords are typed by releasing keys held together: where releases are not reported,
        // the chord keyboard would turn every letter into nothing. It stays off, and says why.
        // Shown and said once; a tone at every later press would tell nothing more.
        if (!con.toldNoChords) {
            plat::ShowMessage(kNoChordsMessage);
            con.noticeToSay = kNoChordsMessage;
            con.toldNoChords = true;
        }
        mode = 0;
    }
    if (mode == 0) {
        con.chord = 0;
        con.held = 0;
        ClearSigns();
        if (con.brailleMode != 0) SoundTone(100);
    } else if (mode == 1) {
        SoundTone(800);
        SoundTone(1600);
    } else {
        SoundTone(800);
        SoundTone(400);
    }
    con.brailleMode = mode;
}

std::vector<std::uint8_t> BuildToneImage(std::uint16_t frequency) {
    constexpr int kRate = 11025;
    std::vector<std::uint8_t> image(kToneImageSize, 128);
    const int f = std::clamp<int>(frequency, 1, kRate);
    const int p = kRate / f;
    int s = 44;
    for (int k = 0; (s = 44 + (k * kRate) / f) <= kRate - p; ++k) {
        std::fill_n(image.begin() + s, p / 2 + 1, 96);
        std::fill_n(image.begin() + s + p / 2, p - p / 2 + 1, 160);
    }
    image[s - 1] = 128;
    auto put32 = [&image](int at, std::uint32_t v) {
        for (int b = 0; b < 4; ++b) image[at + b] = static_cast<std::uint8_t>(v >> (8 * b));
    };
    auto putText = [&image](int at, const char* text) {
        for (int b = 0; b < 4; ++b) image[at + b] = static_cast<std::uint8_t>(text[b]);
    };
    putText(0, "RIFF");
    put32(4, static_cast<std::uint32_t>(s - 44 + 36));
    putText(8, "WAVE");
    putText(12, "fmt ");
    put32(16, 16);
    put32(20, 1 | (1u << 16));  // PCM, one channel
    put32(24, kRate);
    put32(28, kRate);           // bytes per second
    put32(32, 1 | (8u << 16));  // block align 1, 8 bits per sample
    putText(36, "data");
    put32(40, static_cast<std::uint32_t>(s - 44));
    return image;
}

void PlayTone(std::uint16_t frequency) {
    ConsoleWindow& con = TheConsole();
    StopTone();
    con.toneImage = BuildToneImage(frequency);
    plat::PlayMemorySoundLooped(con.toneImage.data(), con.toneImage.size());
}

void StopTone() {
    ConsoleWindow& con = TheConsole();
    if (con.toneImage.empty()) return;
    plat::StopMemorySound();
    con.toneImage.clear();
    con.toneImage.shrink_to_fit();
}

void AbortProgram() {
    if (TheConsole().waiting) RemoveInputCaret();
    plat::ExitProcess(255);
}
