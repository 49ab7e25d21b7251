// The console window: what every program of the family calls. Coordinates are 1-based.
#pragma once
#include <cstdint>
#include <iosfwd>
#include <string>

// ---- screen and text output ----
void ClearScreen();
void ClearToLineEnd();
void MoveCursor(int column, int row);
int CursorColumn();
int CursorRow();
void SetBackgroundColor(std::uint8_t colour);
// The attribute that the next written character gets.
std::uint8_t CurrentAttribute();
std::uint8_t ScreenCharAt(int column, int row);
std::uint8_t ScreenAttrAt(int column, int row);
void WriteToScreen(const std::uint8_t* bytes, std::uint16_t count);
void WriteCharToScreen(std::uint8_t byte);

// The process's standard text streams, bound to the console at unit start (std::cout, std::cin).
std::ostream& ConsoleOutput();
std::istream& ConsoleInput();

// ---- keyboard and message flow ----
void PumpMessages();
bool KeyAvailable();
std::uint8_t ReadKeyCode();
std::uint16_t ReadConsoleLine(std::uint8_t* buffer, std::uint16_t size);
void DelayMs(std::uint16_t milliseconds);
void SetBrailleMode(int mode);
void PlayTone(std::uint16_t frequency);
void StopTone();
[[noreturn]] void AbortProgram();

// ---- window settings and lifecycle ----
void OpenConsoleWindow();
[[noreturn]] void CloseConsole();
void CopyToClipboard(const char* text);
void PasteFromClipboard(char* buffer, int size);
struct CalendarDate {
    std::uint16_t year, month, day, dayOfWeek;
};
struct ClockTime {
    std::uint16_t hour, minute, second, hundredths;
};
CalendarDate ReadCalendarDate();
ClockTime ReadClockTime();

// The console window's handle, for those who post to it or name it to a device (0 before it
// is open).
int ConsoleWindowHandle();
// Handler for the wave-block-done notification (message 957); installed by the wave output.
using WaveDoneHandler = void (*)(std::uintptr_t wparam, std::intptr_t lparam);
void SetWaveDoneHandler(WaveDoneHandler handler);
// Who says the console's own notices aloud (the speech services, while they run; none: shown
// only). A notice raised while a key is handled is said from the next key wait, never from
// inside the window's key handling.
using NoticeSpeaker = void (*)(const std::string& text);
void SetNoticeSpeaker(NoticeSpeaker speaker);
// A notice of a module of the console (shown by it already) to be said at the next key wait.
void SayAtNextKeyWait(const std::string& text);

// Key help: while on, the console's own keys (Alt+F4, Ctrl+Break, the Ctrl+Shift and Ctrl+Alt
// keys of the chord keyboard and the display) and a display's keys say what they do, at the next
// key wait, instead of doing it. Closing the window still closes it.
void SetKeysDescribed(bool on);
bool KeysDescribed();

// ---- a Braille display of the console (braille/ hooks in here at its unit start) ----
struct DisplayHooks {
    void (*pump)() = nullptr;    // at the end of every message pump
    void (*toggle)() = nullptr;  // Ctrl+Shift+F10: the display off, or on again
    void (*notice)(const std::string& text) = nullptr;  // a notice, as it is said
};
void SetDisplayHooks(const DisplayHooks& hooks);
// Brings the display up to date now, without taking other messages: what was just written to
// the screen reaches the cells before the speech that follows starts.
void RefreshDisplayNow();
// Queues key codes as if typed: all of them, or none when the queue lacks the room.
bool QueueKeyCodes(const std::uint8_t* codes, int count);
// The Braille keys of a display, typed as the chord keyboard types: `dots` has dots 1 to 8 in
// bits 0 to 7 and 256 for the space bar. The number and capital signs apply unless the chord
// keyboard is in its plain mode; dot 7 with a letter makes it a capital, dot 7 alone is
// Backspace and dot 8 alone is Enter.
void TypeBrailleChord(int dots);
// The character of dots 1 to 6 in the chord keyboard's plain mode (no signs applied).
std::uint8_t PlainChordCharacter(int dots);

// Unit start of the console (registers the window class, binds the standard streams).
void StartKmCrtUnit();
