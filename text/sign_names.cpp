// The sign table. Which bytes are signs: every printable byte of Windows-1252 that is neither a
// letter, a digit nor a blank. The five bytes the code page leaves undefined and the soft hyphen
// (an invisible hint for breaking lines) are no signs.
#include "text/sign_names.h"

#include <array>
#include <cstring>

namespace {

// One row of the sign table: a Windows-1252 byte and its spoken name, also in Windows-1252 bytes.
struct SignRow {
    std::uint8_t code;
    const char* name;
};

// Names as short as a listener can follow; the opening and closing pairs say which they are.
constexpr SignRow kSignRows[] = {
    {0x21, "exclama\xE7\xE3o"},     // !
    {0x22, "aspas"},                // "
    {0x23, "cerquilha"},            // #
    {0x24, "cifr\xE3o"},            // $
    {0x25, "por cento"},            // %
    {0x26, "e comercial"},          // &
    {0x27, "ap\xF3strofo"},         // '
    {0x28, "abre par\xEAnteses"},   // (
    {0x29, "fecha par\xEAnteses"},  // )
    {0x2A, "asterisco"},            // *
    {0x2B, "mais"},                 // +
    {0x2C, "v\xEDrgula"},           // ,
    {0x2D,
     "h\xED"
     "fen"},                               // -
    {0x2E, "ponto"},                       // .
    {0x2F, "barra"},                       // /
    {0x3A, "dois pontos"},                 // :
    {0x3B, "ponto e v\xEDrgula"},          // ;
    {0x3C, "menor que"},                   // <
    {0x3D, "igual"},                       // =
    {0x3E, "maior que"},                   // >
    {0x3F, "interroga\xE7\xE3o"},          // ?
    {0x40, "arroba"},                      // @
    {0x5B, "abre colchetes"},              // [
    {0x5C, "barra invertida"},             // backslash
    {0x5D, "fecha colchetes"},             // ]
    {0x5E, "circunflexo"},                 // ^
    {0x5F, "sublinhado"},                  // _
    {0x60, "acento grave"},                // `
    {0x7B, "abre chaves"},                 // {
    {0x7C, "barra vertical"},              // |
    {0x7D, "fecha chaves"},                // }
    {0x7E, "til"},                         // ~
    {0x80, "euro"},                        // €
    {0x82, "v\xEDrgula baixa"},            // ‚
    {0x84, "aspas baixas"},                // „
    {0x85, "retic\xEAncias"},              // …
    {0x86, "adaga"},                       // †
    {0x87, "adaga dupla"},                 // ‡
    {0x88, "circunflexo"},                 // ˆ
    {0x89, "por mil"},                     // ‰
    {0x8B, "aspa angular esquerda"},       // ‹
    {0x91, "aspa simples esquerda"},       // ‘
    {0x92, "aspa simples direita"},        // ’
    {0x93, "aspas esquerdas"},             // “
    {0x94, "aspas direitas"},              // ”
    {0x95, "marcador"},                    // •
    {0x96, "meia risca"},                  // –
    {0x97, "travess\xE3o"},                // —
    {0x98, "til pequeno"},                 // ˜
    {0x99, "marca comercial"},             // ™
    {0x9B, "aspa angular direita"},        // ›
    {0xA1, "exclama\xE7\xE3o invertida"},  // ¡
    {0xA2, "centavo"},                     // ¢
    {0xA3, "libra"},                       // £
    {0xA4, "s\xEDmbolo de moeda"},         // ¤
    {0xA5, "iene"},                        // ¥
    {0xA6, "barra interrompida"},          // ¦
    {0xA7, "par\xE1grafo"},                // §
    {0xA8, "trema"},                       // ¨
    {0xA9, "direitos autorais"},           // ©
    {0xAB, "aspas angulares esquerdas"},   // «
    {0xAC, "nega\xE7\xE3o"},               // ¬
    {0xAE, "marca registrada"},            // ®
    {0xAF,
     "m\xE1"
     "cron"},                         // ¯
    {0xB0, "grau"},                   // °
    {0xB1, "mais ou menos"},          // ±
    {0xB2, "dois sobrescrito"},       // ²
    {0xB3, "tr\xEAs sobrescrito"},    // ³
    {0xB4, "acento agudo"},           // ´
    {0xB6, "sinal de par\xE1grafo"},  // ¶
    {0xB7,
     "ponto m\xE9"
     "dio"},                                 // ·
    {0xB8, "cedilha"},                       // ¸
    {0xB9, "um sobrescrito"},                // ¹
    {0xBB, "aspas angulares direitas"},      // »
    {0xBC, "um quarto"},                     // ¼
    {0xBD, "um meio"},                       // ½
    {0xBE, "tr\xEAs quartos"},               // ¾
    {0xBF, "interroga\xE7\xE3o invertida"},  // ¿
    {0xD7, "vezes"},                         // ×
    {0xF7, "dividido por"},                  // ÷
};

// Turns the rows into a 256-entry lookup built at compile time and indexed by the byte itself. A
// byte with no row stays nullptr, which is how letters, digits, blanks, control bytes and
// undefined codes read as no sign. If a code appeared in two rows, the later row would win.
constexpr std::array<const char*, 256> kNames = [] {
    std::array<const char*, 256> names{};
    for (const SignRow& row : kSignRows) names[row.code] = row.name;
    return names;
}();

// The signs a level adds to the one below it; "all" adds every other sign. The same table is in
// docs/configuration.md.
constexpr const char kSomeSigns[] =
    "#$%&*+/<=>@\\^_|~"
    "\x80\xA2\xA3\xA5\xA7\xA9\xAE\xB0\xB1\xD7\xF7";  // € ¢ £ ¥ § © ® ° ± × ÷
// These are the signs Most adds on top of kSomeSigns. Signs in neither string, such as the comma,
// the full stop, the colon and the semicolon, are named only at All.
constexpr const char kMostSigns[] =
    "\"'()[]{}-!?`"
    "\xAB\xBB\xBF\xA1\x91\x92\x93\x94\x96\x97\x95\x85";  // « » ¿ ¡ ‘ ’ “ ” – — • …

// The c != 0 test is needed because strchr also finds the terminating NUL, so byte 0 would
// otherwise count as a member of every set. Bytes above 0x7F keep their bit pattern through the
// cast to char and match the same bytes in the literals.
bool In(const char* signs, std::uint8_t c) {
    return c != 0 && std::strchr(signs, static_cast<char>(c)) != nullptr;
}

}  // namespace

// A plain table lookup; every uint8_t value is a valid index into the 256 entries.
const char* SignName(std::uint8_t c) {
    return kNames[c];
}

// The levels nest: Some names the signs in kSomeSigns, Most adds those in kMostSigns, and All
// names every sign with a name. The nullptr test comes first, so no level names a byte without a
// name. For example, # is named from Some up, ( from Most up, and the comma only at All.
bool SignNamedAt(std::uint8_t c, SignLevel level) {
    if (kNames[c] == nullptr) return false;
    switch (level) {
        case SignLevel::None:
            return false;
        case SignLevel::Some:
            return In(kSomeSigns, c);
        case SignLevel::Most:
            return In(kSomeSigns, c) || In(kMostSigns, c);
        // All leaves the switch and reaches the final return, so every named byte counts.
        case SignLevel::All:
            break;
    }
    return true;
}
