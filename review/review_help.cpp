// What each key of screen review does, as key help says it; the keys are those of the review's
// table (screen_review.cpp).
#include <algorithm>
#include <iterator>

#include "braille/braille_display.h"
#include "review/review.h"
#include "speech/extensions.h"

namespace {

struct HelpText {
    bool extended;
    std::uint8_t code;
    const char* text;
};

// Ctrl+K and Ctrl+L both run SpeakPosition, so they share one text.
constexpr char kSaysPosition[] = "diz a linha e a coluna";

// One entry per command of kKeyTable in screen_review.cpp, matched on the same extended flag and
// code, so a key added there needs its line here too. Where a hex escape is followed by a letter
// that is also a hex digit, such as "\xE7" "a", the literal is split, because "\xE7a" would be
// read as a single escape.
constexpr HelpText kReviewHelp[] = {
    {true, braille::kBrailleRouteCode,
     "leva a posi\xE7\xE3o \xE0 cela tocada na linha braille e diz o caractere"},
    {false, 32, "diz a linha"},
    {false, 13, "desce uma linha sem falar"},
    {false, 9, "vai ao campo seguinte"},
    {true, 15, "volta ao campo anterior"},
    {false, 8, "diz o caractere \xE0 esquerda e volta"},
    {true, 75, "diz o caractere \xE0 esquerda e volta"},
    {true, 77,
     "diz o caractere e avan\xE7"
     "a"},
    {true, 72, "sobe uma linha e a diz"},
    {true, 80, "desce uma linha e a diz"},
    {true, 73, "vai \xE0 primeira linha e a diz"},
    {true, 81, "vai \xE0 \xFAltima linha e a diz"},
    {true, 71,
     "vai ao in\xED"
     "cio da linha"},
    {true, 79, "vai ao fim da linha"},
    {true, 115, "volta uma palavra"},
    {true, 116,
     "avan\xE7"
     "a uma palavra"},
    {true, 132, "vai \xE0 primeira letra da tela"},
    {true, 118, "vai \xE0 \xFAltima letra da tela"},
    {true, 59, "diz a palavra seguinte"},
    {true, 94, "diz o campo"},
    {true, 63, "procura um texto"},
    {true, 98, "procura de novo"},
    {true, 64, "vai a uma linha e coluna"},
    {false, 3, "copia a tela"},
    {false, 11, kSaysPosition},
    {false, 12, kSaysPosition},
};

bool IsAsciiLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

// The table is searched first. An unextended ASCII letter that is not in the table gets the
// two-letter reading text, as RunReviewKey hands it to ReadingCommand. Any other key gets "nada".
KeyDescription DescribeReviewKey(bool extended, std::uint8_t code) {
    const HelpText* found =
        std::find_if(std::begin(kReviewHelp), std::end(kReviewHelp),
                     [&](const HelpText& h) { return h.extended == extended && h.code == code; });
    if (found != std::end(kReviewHelp)) return {found->text, -1};
    if (!extended && IsAsciiLetter(code))
        return {
            "come\xE7"
            "a um comando de leitura de duas letras",
            -1};
    return {"nada", -1};
}
