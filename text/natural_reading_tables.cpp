// The tables of natural reading. They hold facts of the language (unit names, month names,
// genders), not settings, so they are part of the program rather than a data file.
#include "text/natural_reading_tables.h"

#include <array>

namespace ptbr {
namespace {

// Longer forms first: "km/h" must win over "km", "m²" over "m".
constexpr std::array kUnits{
    UnitName{"km/h", "quil\xF4metro por hora", "quil\xF4metros por hora", false},
    UnitName{"m/s", "metro por segundo", "metros por segundo", false},
    UnitName{"km\xB2", "quil\xF4metro quadrado", "quil\xF4metros quadrados", false},
    UnitName{"m\xB2", "metro quadrado", "metros quadrados", false},
    UnitName{"m\xB3",
             "metro c\xFA"
             "bico",
             "metros c\xFA"
             "bicos",
             false},
    UnitName{"\xB0"
             "C",
             "grau Celsius", "graus Celsius", false},
    UnitName{"\xBA"
             "C",
             "grau Celsius", "graus Celsius", false},
    UnitName{"\xB0"
             "F",
             "grau Fahrenheit", "graus Fahrenheit", false},
    UnitName{"km", "quil\xF4metro", "quil\xF4metros", false},
    UnitName{"cm", "cent\xEDmetro", "cent\xEDmetros", false},
    UnitName{"mm", "mil\xEDmetro", "mil\xEDmetros", false},
    UnitName{"m", "metro", "metros", false},
    UnitName{"kg", "quilo", "quilos", false},
    UnitName{"mg", "miligrama", "miligramas", false},
    UnitName{"g", "grama", "gramas", false},
    UnitName{"ml", "mililitro", "mililitros", false},
    UnitName{"mL", "mililitro", "mililitros", false},
    UnitName{"l", "litro", "litros", false},
    UnitName{"L", "litro", "litros", false},
    UnitName{"t", "tonelada", "toneladas", true},
    UnitName{"ha", "hectare", "hectares", false},
    UnitName{"min", "minuto", "minutos", false},
    UnitName{"kb", "quilobyte", "quilobytes", false},
    UnitName{"KB", "quilobyte", "quilobytes", false},
    UnitName{"MB", "megabyte", "megabytes", false},
    UnitName{"GB", "gigabyte", "gigabytes", false},
    UnitName{"TB", "terabyte", "terabytes", false},
    UnitName{"kW", "quilowatt", "quilowatts", false},
    UnitName{"W", "watt", "watts", false},
    UnitName{"V", "volt", "volts", false},
    UnitName{"%", "por cento", "por cento", false},
};

// Spaced and unspaced spellings ("p. ex.", "p.ex.") are separate entries with the same said form,
// as are capitalised twins such as "tel." and "Tel.". No entry's bytes are the start of another's:
// "Sr." and "Sra." already differ at their third byte, and "Prof." and "Profa." at their fifth.
// The three spellings of "número" pair the ordinal sign and the degree sign in the same way kUnits
// does for Celsius.
constexpr std::array kAbbreviations{
    AbbreviationName{"p. ex.", "por exemplo"},
    AbbreviationName{"p.ex.", "por exemplo"},
    AbbreviationName{"a. C.", "antes de Cristo"},
    AbbreviationName{"a.C.", "antes de Cristo"},
    AbbreviationName{"d. C.", "depois de Cristo"},
    AbbreviationName{"d.C.", "depois de Cristo"},
    AbbreviationName{"i. e.", "isto \xE9"},
    AbbreviationName{"i.e.", "isto \xE9"},
    AbbreviationName{"et al.", "e outros"},
    AbbreviationName{"s. d.", "sem data"},
    AbbreviationName{"op. cit.", "obra citada"},
    AbbreviationName{"V. Sa.", "Vossa Senhoria"},
    AbbreviationName{"V. S\xAA.", "Vossa Senhoria"},
    AbbreviationName{"V. Exa.", "Vossa Excel\xEAncia"},
    AbbreviationName{"V. Ex\xAA.", "Vossa Excel\xEAncia"},
    AbbreviationName{"N. Sra.", "Nossa Senhora"},
    AbbreviationName{"n\xBA", "n\xFAmero"},
    AbbreviationName{"n\xB0", "n\xFAmero"},
    AbbreviationName{"n.\xBA", "n\xFAmero"},
    AbbreviationName{"Sr.", "senhor"},
    AbbreviationName{"Sra.", "senhora"},
    AbbreviationName{"Srta.", "senhorita"},
    AbbreviationName{"Dr.", "doutor"},
    AbbreviationName{"Dra.", "doutora"},
    AbbreviationName{"Prof.", "professor"},
    AbbreviationName{"Profa.", "professora"},
    AbbreviationName{"Exmo.", "excelent\xEDssimo"},
    AbbreviationName{"Exma.", "excelent\xEDssima"},
    AbbreviationName{"Av.", "avenida"},
    AbbreviationName{"Ltda.", "limitada"},
    AbbreviationName{"etc.", "etc\xE9tera"},
    AbbreviationName{"p\xE1g.", "p\xE1gina"},
    AbbreviationName{"p\xE1gs.", "p\xE1ginas"},
    AbbreviationName{"tel.", "telefone"},
    AbbreviationName{"Tel.", "telefone"},
    AbbreviationName{"cap.", "cap\xEDtulo"},
    AbbreviationName{"vol.", "volume"},
    AbbreviationName{"Obs.", "observa\xE7\xE3o"},
    AbbreviationName{"obs.", "observa\xE7\xE3o"},
};

// Month 1 sits at index 0; MonthName checks the range before indexing, so this array is never read
// outside 0..11.
constexpr std::array<std::string_view, 12> kMonths{"janeiro",  "fevereiro", "mar\xE7o", "abril",
                                                   "maio",     "junho",     "julho",    "agosto",
                                                   "setembro", "outubro",   "novembro", "dezembro"};

// The words are stored in lower case because RomanContextOf lowers the word it is given before
// comparing. Each word appears once, so the table order never changes which entry matches. The
// feminine flag makes the ordinal agree, as in "parte II", said "segunda". "parte" and "fase" are
// also in kFeminine, which keeps the two tables in agreement.
constexpr std::array kRomanContexts{
    RomanContext{"s\xE9"
                 "culo",
                 false},
    RomanContext{"s\xE9"
                 "culos",
                 false},
    RomanContext{"cap\xEDtulo", false},
    RomanContext{"volume", false},
    RomanContext{"tomo", false},
    RomanContext{"livro", false},
    RomanContext{"ato", false},
    RomanContext{"t\xEDtulo", false},
    RomanContext{"canto", false},
    RomanContext{"salmo", false},
    RomanContext{"parte", true},
    RomanContext{"cena", true},
    RomanContext{"se\xE7\xE3o", true},
    RomanContext{"fase", true},
    RomanContext{"li\xE7\xE3o", true},
    RomanContext{"unidade", true},
};

// The names of the letters as they are said when a word is spelled.
constexpr std::array<std::string_view, 26> kLetters{"a",
                                                    "b\xEA",
                                                    "c\xEA",
                                                    "d\xEA",
                                                    "\xE9",
                                                    "\xE9"
                                                    "fe",
                                                    "g\xEA",
                                                    "ag\xE1",
                                                    "i",
                                                    "jota",
                                                    "c\xE1",
                                                    "ele",
                                                    "eme",
                                                    "ene",
                                                    "\xF3",
                                                    "p\xEA",
                                                    "qu\xEA",
                                                    "erre",
                                                    "esse",
                                                    "t\xEA",
                                                    "u",
                                                    "v\xEA",
                                                    "d\xE1"
                                                    "blio",
                                                    "xis",
                                                    "\xEDpsilon",
                                                    "z\xEA"};

// Feminine nouns whose ending does not tell (the guess takes -a, -ção, -dade, -gem ... as
// feminine). Singular and plural.
constexpr std::string_view kFeminine[] = {"vez",
                                          "vezes",
                                          "mulher",
                                          "mulheres",
                                          "flor",
                                          "flores",
                                          "cor",
                                          "cores",
                                          "lei",
                                          "leis",
                                          "noite",
                                          "noites",
                                          "parte",
                                          "partes",
                                          "m\xE3o",
                                          "m\xE3os",
                                          "tarde",
                                          "tardes",
                                          "rede",
                                          "redes",
                                          "base",
                                          "bases",
                                          "fase",
                                          "fases",
                                          "classe",
                                          "classes",
                                          "chave",
                                          "chaves",
                                          "ponte",
                                          "pontes",
                                          "fonte",
                                          "fontes",
                                          "frente",
                                          "frentes",
                                          "s\xE9rie",
                                          "s\xE9ries",
                                          "esp\xE9"
                                          "cie",
                                          "esp\xE9"
                                          "cies",
                                          "face",
                                          "faces",
                                          "arte",
                                          "artes",
                                          "ordem",
                                          "ordens",
                                          "nuvem",
                                          "nuvens",
                                          "\xE1rvore",
                                          "\xE1rvores",
                                          "sede",
                                          "sedes",
                                          "morte",
                                          "mortes",
                                          "nave",
                                          "naves",
                                          "gente",
                                          "pele",
                                          "peles",
                                          "libra",
                                          "libras",
                                          "fome",
                                          "neve",
                                          "febre",
                                          "sorte",
                                          "torre"};

// Masculine nouns that end in -a, the ones numbers stand before most often.
constexpr std::string_view kMasculineInA[] = {
    "dia",         "dias",     "mapa",      "mapas",   "problema", "problemas", "sistema",
    "sistemas",    "programa", "programas", "tema",    "temas",    "planeta",   "planetas",
    "clima",       "climas",   "idioma",    "idiomas", "poema",    "poemas",    "telefonema",
    "telefonemas", "esquema",  "esquemas",  "dilema",  "dilemas",  "diploma",   "diplomas",
    "cinema",      "cinemas",  "pijama",    "pijamas", "grama",    "gramas",    "quilograma",
    "quilogramas", "sof\xE1",  "sof\xE1s",  "guarda",  "guardas",  "atleta",    "atletas",
    "cometa",      "cometas",  "fantasma"};

// These words end as the gender guess expects a feminine noun to end, in -a, -as or -ão, but they
// are articles, contractions, determiners, pronouns, adverbs, prepositions or verb forms. The
// header's examples are "em 2020 as pessoas" and "em 1990 era". The entries are whole lower-case
// words stored as Windows-1252 bytes; accented forms such as "até", "já" and "são" use single
// bytes.
constexpr std::string_view kNotNouns[] = {
    "a",       "as",         "da",     "das",    "na",      "nas",      "pela",    "pelas",
    "uma",     "umas",       "sua",    "suas",   "minha",   "minhas",   "nossa",   "nossas",
    "essa",    "essas",      "esta",   "estas",  "aquela",  "aquelas",  "outra",   "outras",
    "toda",    "todas",      "cada",   "para",   "contra",  "ainda",    "agora",   "nunca",
    "fora",    "era",        "eram",   "estava", "estavam", "tinha",    "tinham",  "havia",
    "ia",      "seria",      "ela",    "elas",   "mesma",   "mesmas",   "alguma",  "algumas",
    "nenhuma", "muita",      "muitas", "poucas", "tanta",   "tantas",   "quantas", "quase",
    "apenas",  "mas",        "menos",  "mais",   "depois",  "antes",    "entre",   "sobre",
    "desde",   "atrav\xE9s", "at\xE9", "j\xE1",  "s\xE3o",  "est\xE3o", "v\xE3o",  "t\xEAm",
    "dessas",  "destas",     "nessas", "nestas"};

}  // namespace

// Every accessor here returns a span over an array with static storage, so the span stays valid
// for the whole run of the program.
std::span<const std::string_view> NotNouns() {
    return kNotNouns;
}
// UnitAt walks this span in order and takes the first unit whose bytes match, so the longer-first
// order of kUnits is what lets "km/h" win over "km" and "m²" over "m". Both the ordinal sign and
// the degree sign before "C" are listed, so either spelling is read as Celsius. Only "t" is
// feminine, giving "duas toneladas". "g" says "grama" as masculine, in agreement with
// kMasculineInA.
std::span<const UnitName> UnitNames() {
    return kUnits;
}
// The entries come back in table order.
std::span<const AbbreviationName> AbbreviationNames() {
    return kAbbreviations;
}
// Out-of-range months give an empty view rather than touching the array: 3 gives kMonths[2], while
// 0 and 13 give an empty view.
std::string_view MonthName(int month) {
    return month >= 1 && month <= 12 ? kMonths[month - 1] : std::string_view{};
}
// The entries come back in table order.
std::span<const RomanContext> RomanContexts() {
    return kRomanContexts;
}
// Expects a lower-case ASCII letter: 'c' gives kLetters[2], and 'C', digits and accented letters
// give an empty view, so the caller must lower the letter first.
std::string_view LetterName(unsigned char lowerLetter) {
    return lowerLetter >= 'a' && lowerLetter <= 'z' ? kLetters[lowerLetter - 'a']
                                                    : std::string_view{};
}
// Most nouns appear in both singular and plural. A few are listed only in the singular ("gente",
// "fome", "neve", "febre", "sorte", "torre"), so their plurals are not found here. "libra" and
// "libras" are listed so that amounts of that currency agree in the feminine, as in "duas libras".
std::span<const std::string_view> FeminineNouns() {
    return kFeminine;
}
// Masculine nouns ending in -a, with most plurals alongside; "fantasma" is listed only in the
// singular. "grama" and "quilograma" match the masculine unit entries, so "dois gramas" agrees
// with "2 g".
std::span<const std::string_view> MasculineNounsInA() {
    return kMasculineInA;
}

}  // namespace ptbr
