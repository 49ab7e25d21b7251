// The SDL keyboard translation, event by event: what a Windows keyboard would deliver for the
// key and text events SDL gives, on US and Brazilian layouts. Needs no SDL driver.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/sdl/sdl_internal.h"
#include "tests/platform/key_events.h"

namespace {

// ---- the keyboard translation, event by event ------------------------------------------------

struct Step {
    // Down and Up steps go to KeyDown and KeyUp, Text steps to Text, and End steps to EndOfBatch.
    // The steps run in the listed order, so a case decides where each batch ends by where it
    // places End().
    enum Kind { Down, Up, Text, End } kind;
    // The keycode, scan code and modifier mask are used only by Down and Up steps. For Text and
    // End steps they stay 0, SDL_SCANCODE_UNKNOWN and 0.
    SDL_Keycode sym = 0;
    SDL_Scancode scan = SDL_SCANCODE_UNKNOWN;
    Uint16 mod = 0;
    // The pointer is kept as given, not copied. Every case uses string literals, which outlive the
    // loop that reads them.
    const char* text = nullptr;
};

// A press with an optional modifier mask such as KMOD_LSHIFT or KMOD_NUM. The same key with
// different masks can sit in one case, as in the keypad case.
Step Down(SDL_Keycode sym, SDL_Scancode scan, Uint16 mod = 0) {
    return Step{Step::Down, sym, scan, mod, nullptr};
}
Step Up(SDL_Keycode sym, SDL_Scancode scan, Uint16 mod = 0) {
    return Step{Step::Up, sym, scan, mod, nullptr};
}
// Only a Text step carries text; its key fields are empty. This is how the input-method case sends
// text that no key press comes before.
Step Text(const char* t) {
    return Step{Step::Text, 0, SDL_SCANCODE_UNKNOWN, 0, t};
}
// Marks the end of SDL's event batch. The Ctrl+C case relies on it: the text that comes after an
// End is kept, while the text in the same batch as the chord is dropped.
Step End() {
    return Step{Step::End, 0, SDL_SCANCODE_UNKNOWN, 0, nullptr};
}

// The name goes to SCOPED_TRACE, so a failure names its case. The expected string is compared with
// Describe of everything the translator gives out, and an empty string means no output at all.
struct TranslationCase {
    const char* name;
    std::vector<Step> steps;
    const char* expected;
};

TEST(SdlKeys, TranslationAsAWindowsKeyboard) {
    const SDL_Keycode kCedillaKey = 0xE7;  // the ç key of a Brazilian keyboard
    const TranslationCase cases[] = {
        {"plain letter",
         {Down(SDLK_a, SDL_SCANCODE_A), Text("a"), Up(SDLK_a, SDL_SCANCODE_A), End()},
         "down 41, up 41"},
        {"Shift gives the capital",
         {Down(SDLK_a, SDL_SCANCODE_A, KMOD_LSHIFT), Text("A"), End()},
         "down 41 S"},
        {"Caps Lock: a capital without Shift is typed with Shift",
         {Down(SDLK_a, SDL_SCANCODE_A, KMOD_CAPS), Text("A"), End()},
         "down 41 S"},
        {"the cedilla key types its byte",
         {Down(kCedillaKey, SDL_SCANCODE_SEMICOLON), Text("\xC3\xA7"),
          Up(kCedillaKey, SDL_SCANCODE_SEMICOLON), End()},
         "down E7/231, up E7/231"},
        {"a dead key types nothing, the accented letter comes as its byte",
         {Down(SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET), End(),
          Up(SDLK_LEFTBRACKET, SDL_SCANCODE_LEFTBRACKET), Down(SDLK_a, SDL_SCANCODE_A),
          Text("\xC3\xA1"), Up(SDLK_a, SDL_SCANCODE_A), End()},
         "down E7/0, up E7/0, down E7/225, up E7/225"},
        {"AltGr+Q of a Brazilian keyboard types a slash, not Alt+Q",
         {Down(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT), Text("/"), Up(SDLK_q, SDL_SCANCODE_Q, KMOD_RALT),
          End()},
         "down E7/47, up E7/47"},
        {"Alt+A with or without its text is Alt+A",
         {Down(SDLK_a, SDL_SCANCODE_A, KMOD_LALT), Text("a"), Up(SDLK_a, SDL_SCANCODE_A, KMOD_LALT),
          Down(SDLK_b, SDL_SCANCODE_B, KMOD_LALT), End()},
         "down 41 A, up 41 A, down 42 A"},
        {"Ctrl+C goes on at once and its text is dropped, but not a later text",
         {Down(SDLK_c, SDL_SCANCODE_C, KMOD_LCTRL), Text("c"), End(),
          Down(SDLK_v, SDL_SCANCODE_V, KMOD_LCTRL), End(), Text("\xC3\xAA"), End()},
         "down 43 C, down 56 C, down E7/234, up E7/234"},
        {"function, editing and Enter keys",
         {Down(SDLK_F1, SDL_SCANCODE_F1), Down(SDLK_INSERT, SDL_SCANCODE_INSERT, KMOD_LSHIFT),
          Down(SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_RCTRL), End()},
         "down 70, down 2D S, down 0D C"},
        {"keypad without Num Lock moves, with Num Lock types digits",
         {Down(SDLK_KP_8, SDL_SCANCODE_KP_8), Down(SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_NUM),
          Text("8"), End()},
         "down 26, down 38"},
        {"Ctrl+Pause is Ctrl+Break",
         {Down(SDLK_PAUSE, SDL_SCANCODE_PAUSE, KMOD_LCTRL), End()},
         "down 03 C"},
        {"text with no key (an input method) is typed as packets",
         {Text("\xC3\xB5!"), End()},
         "down E7/245, up E7/245, down E7/33, up E7/33"},
        {"a character outside Windows-1252 is left out",
         {Down(SDLK_a, SDL_SCANCODE_A), Text("\xE2\x86\x92"), End()},
         "down E7/0"},
        {"a forged scan code beyond SDL's range is harmless",
         {Down(SDLK_a, static_cast<SDL_Scancode>(1000)), Text("a"),
          Up(SDLK_a, static_cast<SDL_Scancode>(1000)), End()},
         "down 41, up 41"},
        {"a key SDL does not know, and its release, give nothing",
         {Down(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK), Up(SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK),
          End()},
         ""},
    };
    // A fresh KeyTranslator for each case keeps any state, such as a pending dead key or a dropped
    // text, from carrying over into the next case.
    for (const TranslationCase& c : cases) {
        SCOPED_TRACE(c.name);
        plat::sdl::KeyTranslator t;
        for (const Step& s : c.steps) {
            // Zero-initialised, so every keysym field besides sym, scancode and mod is 0 on each
            // step.
            SDL_Keysym k{};
            k.sym = s.sym;
            k.scancode = s.scan;
            k.mod = s.mod;
            switch (s.kind) {
                case Step::Down:
                    t.KeyDown(k);
                    break;
                case Step::Up:
                    t.KeyUp(k);
                    break;
                case Step::Text:
                    t.Text(s.text);
                    break;
                case Step::End:
                    t.EndOfBatch();
                    break;
            }
        }
        // Take is called once, after all the steps, so the expected string covers the whole case.
        // In "plain letter", the four steps Down, Text, Up and End give only "down 41, up 41": the
        // Text step adds no entry of its own.
        EXPECT_EQ(Describe(t.Take()), c.expected);
    }
}

}  // namespace
