// What each key of the line editor does, as key help says it. The keys are those of the
// editor's two tables (line_editor_keys.cpp); a key in neither ends editing or types.
#include <algorithm>
#include <iterator>

#include "braille/braille_display.h"
#include "speech/extensions.h"
#include "speech/line_editor_state.h"

namespace {

// One line of key help: the key's code and what it does.
struct HelpText {
    std::uint8_t code;
    const char* text;
};

// These texts are shared by several codes in both tables, so each is written once.
constexpr char kEndsEditing[] = "termina a edi\xE7\xE3o";
constexpr char kCopies[] = "copia a linha ou o trecho marcado";
constexpr char kPastes[] = "cola no cursor";

// This table has the same codes as kExtendedKeys in line_editor_keys.cpp. Some literals are split
// because a hex escape takes every hex digit that follows it: in "in\xED" "cio" the c would
// otherwise join the escape as \xEDc, and in "avan\xE7" "a" the a would join \xE7. After an o no
// split is needed, as o is not a hex digit.
constexpr HelpText kExtendedHelp[] = {
    {braille::kBrailleRouteCode, "leva o cursor \xE0 cela tocada na linha braille"},
    {59, "diz a palavra seguinte"},
    {62, "liga e desliga o eco"},
    {66, "diz a hora"},
    {70, "abre o endere\xE7o ou documento da palavra no cursor"},
    {71,
     "vai ao in\xED"
     "cio da linha"},
    {75, "volta um caractere e o diz"},
    {77,
     "diz o caractere e avan\xE7"
     "a e com Alt diz a letra pelo alfabeto fon\xE9tico"},
    {79, "vai ao fim do texto"},
    {83, "apaga o caractere no cursor ou com Shift o trecho marcado"},
    {94, "diz a linha toda"},
    {97, "muda a velocidade da fala"},
    {101, "diz a data"},
    {102, "com Alt ou Shift entra na revis\xE3o da tela e sem eles termina a edi\xE7\xE3o"},
    {115, "volta uma palavra"},
    {116,
     "avan\xE7"
     "a uma palavra"},
    {254, kPastes},
    {255, kCopies},
};

constexpr HelpText kOrdinaryHelp[] = {
    {3, kCopies},
    {4, "apaga do cursor at\xE9 o fim"},
    {8, "apaga o caractere antes do cursor"},
    {9, kEndsEditing},
    {10, kEndsEditing},
    {11, "diz a posi\xE7\xE3o do cursor"},
    {13, kEndsEditing},
    {19,
     "apaga do in\xED"
     "cio at\xE9 o cursor"},
    {21,
     "desfaz as mudan\xE7"
     "as da linha"},
    {22, kPastes},
    {25, "apaga a linha toda"},
    {28, "disca a linha em tons de telefone"},
    {127, "apaga a palavra no cursor"},
};

// A linear search of a short table. It returns null when the code is absent, so the caller chooses
// the fallback text.
const char* Find(const HelpText* first, const HelpText* last, std::uint8_t code) {
    const HelpText* found =
        std::find_if(first, last, [code](const HelpText& h) { return h.code == code; });
    return found == last ? nullptr : found->text;
}

}  // namespace

// A character of -1 means nothing is sounded after the text.
KeyDescription DescribeEditorKey(bool extended, std::uint8_t code) {
    constexpr std::uint8_t kFirstCtrlAltDigit = 120, kLastCtrlAltDigit = 129;
    if (extended) {
        // DoExtendedKey ignores this same range before any lookup, so these keys do nothing. The
        // range is tested first for that reason.
        if (code >= kFirstCtrlAltDigit && code <= kLastCtrlAltDigit) return {"nada", -1};
        const char* text = Find(std::begin(kExtendedHelp), std::end(kExtendedHelp), code);
        // DoExtendedKey ends editing on any second code it has no action for, so an unlisted one
        // is described that way.
        return {text ? text : kEndsEditing, -1};
    }
    const char* text = Find(std::begin(kOrdinaryHelp), std::end(kOrdinaryHelp), code);
    if (text) return {text, -1};
    // DoOrdinaryKey inserts unbound codes from the blank upward, so the key's own character is
    // sounded after the text. For example, 'a' gives {"escreve", 97}.
    if (code >= ' ') return {"escreve", code};
    // Below the blank, DoOrdinaryKey types nothing, so an unlisted control code gets no character.
    return {"nada", -1};
}
