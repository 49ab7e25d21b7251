// The word tables: cardinals, ordinals and the spoken names of characters.
#include "text/word_tables.h"

#include <array>
#include <string>

namespace ptbr {
namespace {

// Index 0 is read only for the value zero itself; GroupText writes a unit word only when the unit
// is above zero.
constexpr std::array<const char*, 10> kUnits = {"zero",  "um",   "dois", "tr\xEAs", "quatro",
                                                "cinco", "seis", "sete", "oito",    "nove"};
constexpr std::array<const char*, 10> kTeens = {"dez",      "onze",    "doze",      "treze",
                                                "quatorze", "quinze",  "dezesseis", "dezessete",
                                                "dezoito",  "dezenove"};
// Entries 0 and 1 are empty. A zero tens digit adds no word, and a tens digit of 1 is read from
// kTeens together with the unit.
constexpr std::array<const char*, 10> kTens = {"",
                                               "",
                                               "vinte",
                                               "trinta",
                                               "quarenta",
                                               "cinq\xFC"
                                               "enta",
                                               "sessenta",
                                               "setenta",
                                               "oitenta",
                                               "noventa"};
// Index 0 is the word for exactly one hundred.
constexpr std::array<const char*, 10> kHundreds = {
    "cem",        "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
// Scale names of the five groups of three digits, from the trillions down; each keeps its blank.
constexpr std::array<const char*, 5> kScaleOne = {"trilh\xE3o ", "bilh\xE3o ", "milh\xE3o ", "mil ",
                                                  ""};
// The plural scale names, parallel to kScaleOne; CardinalText uses the singular only for a group
// of exactly 001. mil is the same in both tables, and the units group has no scale.
constexpr std::array<const char*, 5> kScaleMany = {
    "trilh\xF5"
    "es ",
    "bilh\xF5"
    "es ",
    "milh\xF5"
    "es ",
    "mil ", ""};

// Index 0 of each ordinal table is empty because OrdinalText skips a zero digit. Every other entry
// is masculine and ends in o, which FeminineOf relies on.
constexpr std::array<const char*, 10> kOrdinalUnits = {"",       "primeiro", "segundo", "terceiro",
                                                       "quarto", "quinto",   "sexto",   "s\xE9timo",
                                                       "oitavo", "nono"};
constexpr std::array<const char*, 10> kOrdinalTens = {"",
                                                      "d\xE9"
                                                      "cimo",
                                                      "vig\xE9simo",
                                                      "trig\xE9simo",
                                                      "quadrag\xE9simo",
                                                      "quinquag\xE9simo",
                                                      "sexag\xE9simo",
                                                      "septuag\xE9simo",
                                                      "octag\xE9simo",
                                                      "nonag\xE9simo"};
constexpr std::array<const char*, 10> kOrdinalHundreds = {"",
                                                          "cent\xE9simo",
                                                          "ducent\xE9simo",
                                                          "tricent\xE9simo",
                                                          "quadrigent\xE9simo",
                                                          "quingent\xE9simo",
                                                          "seiscent\xE9simo",
                                                          "septigent\xE9simo",
                                                          "octigent\xE9simo",
                                                          "nongent\xE9simo"};
// This is the only thousands ordinal. OrdinalText reads 2000 and above as cardinals, so its
// thousands digit is at most 1.
constexpr const char* kOrdinalThousand = "mil\xE9simo";

// Names of codes 32 to 126. The names of C and D begin with a blank, as the spelled runs
// rely on it.
constexpr std::array<const char*, 95> kNamesAscii = {
    "espa\xE7o", "exclama\xE7\xE3o", "aspas", "sustenido", "cifr\xE3o", "porcento",
    "\xE9 comercial", "ap\xF3strofo", "abre par\xEAnteses", "fecha par\xEAnteses", "asterisco",
    "mais", "v\xEDrgula", "tra\xE7o", "ponto", "barra",
    // digits
    "z\xE9ro", "um", "dois", "tr\xEAs", "quatro", "cinco", "seis", "s\xE9te", "oito", "n\xF3ve",
    "dois pontos", "ponto e v\xEDrgula", "menor que", "igual", "maior que", "interroga\xE7\xE3o",
    "arr\xF4"
    "ba",
    // A to Z
    "a", "b\xEA", " s\xEA", " d\xEA", "\xE9",
    "\xE9"
    "fe",
    "j\xEA", "ag\xE1", "i", "j\xF3ta", "c\xE1", "\xE9le", "\xEAme", "\xEAne", "\xF3", "p\xEA",
    "qu\xEA", "\xE9rre", "\xE9sse", "t\xEA", "u", "v\xEA",
    "d\xE1"
    "bliu",
    "xis", "\xEDpsilon", "z\xEA", "abre colchete", "barra invertida", "fecha colchete",
    "circunflexo", "sublinhado", "crase",
    // a to z
    "a", "b\xEA", " s\xEA", " d\xEA", "\xE9",
    "\xE9"
    "fe",
    "j\xEA", "ag\xE1", "i", "jota", "c\xE1", "\xE9le", "\xEAme", "ene", "\xF3", "p\xEA", "qu\xEA",
    "\xE9rre", "\xE9sse", "t\xEA", "u", "v\xEA",
    "d\xE1"
    "bliu",
    "xis", "\xEDpsilon", "z\xEA", "abre chave", "barra vertical", "fecha chave", "til"};

// Names of codes 161 to 220.
constexpr std::array<const char*, 60> kNamesHigh = {
    "exclama\xE7\xE3o reversa", "centavos de d\xF3lar", "libras", "s\xEDmbolo de moeda", "iene",
    "barra interrompida", "par\xE1grafo", "trema", "copyright", "ordinal feminino",
    "Aspas esquerdas", "nega\xE7\xE3o",
    "h\xED"
    "fen",
    "Marca registrada",
    "m\xE1"
    "cron",
    "grau", "mais ou menos", "elevado ao quadrado", "elevado ao cubo", "acento agudo", "mi", "pi",
    "ponto no meio", "cedilha", "expoente um", "ordinal masculino", "aspas direitas", "um quarto",
    "um meio", "tr\xEAs quartos", "interroga\xE7\xE3o reversa",
    // 192 to 220
    "A grave", "A agudo", "A circunflexo", "A com til", "A com trema", "A bola", "A \xC9",
    "C\xEA cedilha", "\xC9 grave", "\xC9 agudo", "\xC9 circunflexo", "\xC9 com trema", "I grave",
    "I agudo", "I circunflexo", "I com trema", "D\xEA cortado", "N com til", "\xD3 grave",
    "\xD3 agudo", "\xD3 circunflexo", "\xD3 com til", "\xD3 tremado", "vezes", "\xD3 cortado",
    "U grave", "U agudo", "U circunflexo", "U com trema"};

// There is no check here: a byte that is not a digit gives a value outside 0 to 9, which GroupText
// rejects.
int Digit(char c) {
    return c - '0';
}

// The one-to-three-digit value of the group decides whether it joins the groups before it
// with "e ": Portuguese says "mil e quinhentos", "mil e vinte e um", but "mil duzentos e
// trinta" - the connective goes before a last group below one hundred or of whole hundreds.
bool TakesGroupConnective(std::string_view digits) {
    // Reads the three digit characters as they stand: 021 and 500 take the connective, 230 does
    // not.
    return digits[0] == '0' || (digits[1] == '0' && digits[2] == '0');
}

// Swaps the final o of a masculine ordinal for a, so primeiro gives primeira; an empty word stays
// empty.
std::string FeminineOf(std::string word) {
    if (!word.empty()) word.back() = 'a';
    return word;
}

}  // namespace

// Codes 32 to 126 index the 95 entries of kNamesAscii, and 161 to 220 the 60 entries of
// kNamesHigh. Codes above 224 reuse the name 32 codes lower, so 233 is named as 201. Codes below
// 32, 127 to 160 and 221 to 224 give an empty string.
std::string CharacterName(unsigned char code) {
    if (code >= 32 && code <= 126) return kNamesAscii[code - 32];
    if (code >= 161 && code <= 220) return kNamesHigh[code - 161];
    // The lower-case letters share the names of the capitals 32 codes below; the division
    // sign stands where the multiplication sign does among the capitals, and is no "vezes".
    if (code == 0xF7) return "dividido por";
    // This must follow the 0xF7 test: 247 minus 32 is 215, the multiplication sign, whose name is
    // vezes.
    if (code > 224) return CharacterName(static_cast<unsigned char>(code - 32));
    return {};
}

// Reads hundreds, tens and units and joins them with e. 100 is cem, but 115 is cento e quinze; 230
// gives duzentos e trinta; 021 gives vinte e um. Returns empty for a wrong length or a non-digit,
// and for 000, so zero groups vanish from CardinalText.
std::string GroupText(std::string_view digits) {
    if (digits.size() != 3) return {};
    if (digits == "000") return {};
    if (digits == "100") return kHundreds[0];
    int h = Digit(digits[0]);
    int t = Digit(digits[1]);
    int u = Digit(digits[2]);
    if (h < 0 || h > 9 || t < 0 || t > 9 || u < 0 || u > 9) return {};
    std::string out;
    if (h != 0) {
        out += kHundreds[h];
        if (t == 0 && u == 0) return out;
        out += " e ";
    }
    if (t == 1) return out + kTeens[u];
    if (t != 0) {
        out += kTens[t];
        if (u == 0) return out;
        out += " e ";
    }
    if (u > 0) out += kUnits[u];
    return out;
}

// Pads to 15 digits, reads five groups of three from the trillions down and adds each nonzero
// group's scale name. It then joins the groups, putting e before the last one when
// TakesGroupConnective allows. For 1500, the groups 001 and 500 give um mil and quinhentos; the
// connective makes um mil e quinhentos, and dropping the leading um gives mil e quinhentos.
std::string CardinalText(std::int64_t value) {
    constexpr std::int64_t kLimit = 1'000'000'000'000'000;
    if (value == 0) return kUnits[0];
    if (value < 0 || value >= kLimit) return {};  // outside what a number token can hold
    std::string digits = std::to_string(value);
    // The limit keeps the number to at most 15 digits, so the padding count never goes below zero.
    digits.insert(0, 15 - digits.size(), '0');
    std::array<std::string, 5> groups;
    std::size_t last = 4;
    bool anyEarlier = false;
    for (std::size_t i = 0; i < 5; ++i) {
        std::string_view group = std::string_view(digits).substr(i * 3, 3);
        groups[i] = GroupText(group);
        // kScaleOne[i][0] is zero only for the units group, so only the units group gets no scale.
        // The scale names carry their own trailing blank, which separates them from the next
        // group.
        if (group != "000" && kScaleOne[i][0] != '\0')
            groups[i] += std::string(" ") + (group == "001" ? kScaleOne[i] : kScaleMany[i]);
        // last ends as the last group that has words; since value is positive here, at least one
        // group does.
        if (!groups[i].empty()) last = i;
    }
    std::string out;
    for (std::size_t i = 0; i <= last; ++i) {
        if (groups[i].empty()) continue;
        // anyEarlier keeps a one-group number such as 500 from starting with e.
        if (i == last && anyEarlier &&
            TakesGroupConnective(std::string_view(digits).substr(i * 3, 3)))
            out += "e ";
        out += groups[i];
        anyEarlier = true;
    }
    // "um mil" is said "mil"; "um milhão" stays.
    if (out.rfind("um mil", 0) == 0 && out.rfind("um milh", 0) != 0) out.erase(0, 3);
    return out;
}

// Builds the ordinal from the units up, prepending tens, hundreds and the thousand, each in the
// requested gender, so feminine 21 ends in primeira. A zero units digit, as in 20, leaves a
// trailing blank that the final loop trims. 0 gives the cardinal zero, 2000 and above the cardinal
// words, and a negative value an empty string.
std::string OrdinalText(Gender gender, std::int64_t value) {
    if (value >= 2000) return CardinalText(value);
    if (value == 0) return kUnits[0];
    if (value < 0) return {};
    auto word = [gender](const char* masculine) {
        return gender == Gender::Feminine ? FeminineOf(masculine) : std::string(masculine);
    };
    int d = static_cast<int>(value % 10);
    int f = static_cast<int>(value / 10 % 10);
    int h = static_cast<int>(value / 100 % 10);
    int m = static_cast<int>(value / 1000 % 10);
    std::string out;
    if (d > 0) out = word(kOrdinalUnits[d]);
    if (f > 0) out = word(kOrdinalTens[f]) + " " + out;
    if (h > 0) out = word(kOrdinalHundreds[h]) + " " + out;
    if (m > 0) out = word(kOrdinalThousand) + " " + out;
    while (!out.empty() && out.back() == ' ') out.pop_back();
    return out;
}

}  // namespace ptbr
