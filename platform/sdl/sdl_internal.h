// What the SDL2 backend files share, and what their tests look at: the keyboard translation from
// SDL events to the layer's key events, the small sounds, and the window of a handle.
#pragma once
#include <SDL.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/window/backend.h"
#include "platform/window/input.h"

namespace plat::sdl {

// The X window id of an SDL window, 0 when it is not an X window (Wayland, no video driver).
std::uint64_t X11IdOf(SDL_Window* window);

// Turns SDL key and text events into key events as a Windows keyboard delivers them: a key down
// with its virtual key (the character then comes from TranslateMessage, on the US layout), a key
// up, and, for what the US layout cannot type (accented letters of a Brazilian keyboard, dead
// keys, an input method), a kKeyPacket press that carries the Windows-1252 character.
//
// SDL gives a key's character in a separate text event right after its key event, so a key that
// types a character waits for that text before it is handed on: when the text is what the US
// layout would type with that key, the key goes on as itself (the chord keyboard needs F, D, S,
// J, K, L and Space as keys); otherwise as a packet with the text's character. Keys with Ctrl go
// on at once, and the text SDL may still send for them is dropped.
class KeyTranslator {
public:
    void KeyDown(const SDL_Keysym& key);
    void KeyUp(const SDL_Keysym& key);
    void Text(const char* utf8);
    // No more events in this batch: a key still waiting for its text has none.
    void EndOfBatch();
    // The key events made so far, oldest first; the list is emptied.
    std::vector<InputEvent> Take();

private:
    struct DownKey {
        bool down = false;
        Key key = kKeyEscape;
        std::uint8_t character = 0;
        bool dropAlt = false;  // typed with AltGr: a character, not an Alt combination
    };
    void ResolvePending();
    void Emit(InputEvent::Kind kind, Key key, std::uint8_t character, const Modifiers& mods);
    void Press(std::uint8_t character, const Modifiers& mods);

    std::vector<InputEvent> out_;
    bool pending_ = false;
    SDL_Scancode pendingScan_ = SDL_SCANCODE_UNKNOWN;
    Key pendingKey_ = kKeyEscape;
    Modifiers pendingMods_;
    bool swallowText_ = false;  // the last key went on with Ctrl: its text is not typed
    std::array<DownKey, SDL_NUM_SCANCODES> downAs_{};
};

// The layer's modifiers from SDL's (Alt is either Alt key; AltGr is told apart by its text).
Modifiers ModifiersOf(std::uint16_t sdlMod);

// The virtual key of an SDL key, false when the layer has none for it. Keypad keys follow Num
// Lock; Pause is Cancel with Ctrl, as Ctrl+Break.
bool VirtualKeyOf(const SDL_Keysym& key, Key& out);

// The small sounds: the default beep and the looped memory image (the chord keyboard's tones),
// on an audio device of their own, mixed in its callback.
class SoundEffects {
public:
    ~SoundEffects();
    bool Beep();
    bool PlayLooped(const std::uint8_t* image, std::size_t size);
    void Stop();
    // Lets the device go once nothing plays on it.
    void CloseIfSilent();

private:
    bool Open();
    void Close();
    static void Fill(void* self, std::uint8_t* stream, int length);

    bool Refused();  // says why, once for the program; false
    SDL_AudioDeviceID device_ = 0;
    // Guarded by the device's lock (the callback runs on the audio thread).
    std::vector<std::uint8_t> loop_;
    std::size_t loopAt_ = 0;
    std::vector<std::uint8_t> once_;
    std::size_t onceAt_ = 0;
};

// The console font: DejaVu Sans Mono (whatever face is asked for), sized to fit the cell that is
// asked for, each glyph centred in its cell. Fonts are told apart by their metrics, which is all
// that a DrawText call carries.
class FontTable {
public:
    ~FontTable();
    // False when no font file can be opened (the reason is written to standard error once).
    bool Make(int height, int width, int weight, FontMetrics& metrics);
    // Draws the bytes (Windows-1252) one a cell, each cell filled with the background first.
    void DrawRun(SDL_Surface* target, const FontMetrics& font, int x, int y,
                 const std::uint8_t* bytes, std::size_t count, SDL_Color text,
                 SDL_Color background);

private:
    struct Font;
    Font* Find(const FontMetrics& metrics);
    SDL_Surface* Glyph(Font& font, std::uint8_t byte);
    void MakeRoom(Font& font, std::size_t cells);
    std::array<SDL_Surface*, 256>& CellsOf(Font& font, SDL_Color text, SDL_Color background);
    SDL_Surface* Cell(Font& font, std::uint8_t byte, SDL_Color text, SDL_Color background,
                      SDL_PixelFormat* format);
    static void ForgetCells(Font& font);

    std::vector<Font*> fonts_;
    std::vector<SDL_Surface*> runCells_;  // the drawn cells of the run being drawn
    bool failed_ = false;
    bool started_ = false;
};

// A 32-bit surface filled black, nullptr when it cannot be made.
SDL_Surface* NewCanvas(int width, int height, Uint32 format);
// Inverts the colour of every pixel of an area of a 32-bit surface: done twice, nothing changed.
void InvertPixels(SDL_Surface* s, const SDL_Rect& area);
// Copies a rectangle of 32-bit pixels within one surface; the areas may overlap, and what falls
// outside the surface is left out.
void MoveWithin(SDL_Surface* s, const SDL_Rect& from, int toX, int toY);

// The SDL window that shows a window of the backend, nullptr when there is none (for tests).
SDL_Window* WindowOf(internal::Backend& backend, WindowHandle window);

}  // namespace plat::sdl
