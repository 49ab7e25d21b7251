// Written forms that join several tokens: currencies with shortened scale words, document
// numbers, Roman numerals before a noun, words of letters and digits.
#include "text/natural_reading_forms.h"

#include <algorithm>
#include <array>
#include <vector>

#include "text/ansi_text.h"
#include "text/char_classes.h"
#include "text/natural_reading.h"
#include "text/word_tables.h"

namespace ptbr {
namespace {

// ---- currencies and scales

struct CurrencySign {
    std::string_view letters;  // before "$", or empty for a sign of its own
    unsigned char sign;
    Currency currency;
};

constexpr std::array<CurrencySign, 6> kCurrencies{{
    {"R", '$', {"real", "reais", false}},
    {"US", '$', {"d\xF3lar", "d\xF3lares", false}},
    {"U", '$', {"d\xF3lar", "d\xF3lares", false}},  // a common shorthand for US$
    {"", 0x80, {"euro", "euros", false}},
    {"", 0xA3, {"libra", "libras", true}},
    {"", 0xA5, {"iene", "ienes", false}},
}};

struct ScaleName {
    std::string_view written;
    std::string_view one;
    std::string_view many;
};

constexpr std::array<ScaleName, 7> kScales{{
    {"mil", "mil", "mil"},
    {"mi", "milh\xE3o",
     "milh\xF5"
     "es"},
    {"bi", "bilh\xE3o",
     "bilh\xF5"
     "es"},
    {"tri", "trilh\xE3o",
     "trilh\xF5"
     "es"},
    {"milh\xE3o", "milh\xE3o",
     "milh\xF5"
     "es"},
    {"bilh\xE3o", "bilh\xE3o",
     "bilh\xF5"
     "es"},
    {"trilh\xE3o", "trilh\xE3o",
     "trilh\xF5"
     "es"},
}};

const ScaleName* ScaleNamed(std::string_view written) {
    for (const ScaleName& s : kScales)
        if (s.written == written || s.many == written) return &s;
    return nullptr;
}

// ---- document numbers

std::string DigitWords(std::string_view digits) {
    std::vector<std::string> words;
    for (char d : digits) words.push_back(NumberWords(d - '0', false));
    return JoinWords(words);
}

bool IsDigits(const Reading& r, std::size_t k, std::size_t least, std::size_t most) {
    return IsKind(r, k, Kind::Number) && r.tokens[k].size >= least && r.tokens[k].size <= most;
}

// A form is cut from what joins it to more digits or letters: a dash or a slash, or a point
// between digits (1.2.3). A point after a name is a file's or a site's (arquivo.mp3).
bool Joins(const Reading& r, std::size_t sign, std::size_t other) {
    if (IsSymbol(r, sign, '.')) return IsKind(r, other, Kind::Number);
    bool joiner = IsSymbol(r, sign, '-') || IsSymbol(r, sign, '/');
    return joiner && (IsKind(r, other, Kind::Number) || IsKind(r, other, Kind::Word));
}

bool EndsForm(const Reading& r, std::size_t k) {
    if (IsKind(r, k, Kind::Word) || IsKind(r, k, Kind::Number)) return false;
    return !Joins(r, k, k + 1);
}

bool StartsForm(const Reading& r, std::size_t k) {
    if (k == 0) return true;
    if (IsKind(r, k - 1, Kind::Word) || IsKind(r, k - 1, Kind::Number)) return false;
    return k < 2 || !Joins(r, k - 1, k - 2);
}

// The groups after the first: ".ddd" at least once; then "/dddd" and "-d" to "-ddd".
std::size_t DottedDocumentEnd(const Reading& r, std::size_t k) {
    std::size_t dots = 0;
    while (IsSymbol(r, k, '.') && IsDigits(r, k + 1, 3, 3)) k += 2, ++dots;
    if (dots == 0) return 0;
    if (IsSymbol(r, k, '/') && IsDigits(r, k + 1, 4, 4)) k += 2;
    if (!IsSymbol(r, k, '-') || !IsDigits(r, k + 1, 1, 3)) return 0;
    return k + 2;
}

// The token after a document number that begins at k, or 0.
std::size_t DocumentEnd(const Reading& r, std::size_t k) {
    if (!StartsForm(r, k)) return 0;
    std::size_t end = 0;
    if (IsDigits(r, k, 1, 3)) end = DottedDocumentEnd(r, k + 1);
    // A postal code: five digits, a dash, three.
    if (end == 0 && IsDigits(r, k, 5, 5) && IsSymbol(r, k + 1, '-') && IsDigits(r, k + 2, 3, 3))
        end = k + 3;
    return end != 0 && EndsForm(r, end) ? end : 0;
}

const char* SeparatorSaid(unsigned char c) {
    if (c == '-') return "tra\xE7o";
    if (c == '/') return "barra";
    return ",";
}

// ---- Roman numerals before a noun

struct Article {
    std::string_view word;
    bool feminine;
    bool plural;
};

constexpr std::array<Article, 20> kArticles{{
    {"o", false, false},    {"a", true, false},    {"os", false, true},    {"as", true, true},
    {"do", false, false},   {"da", true, false},   {"dos", false, true},   {"das", true, true},
    {"no", false, false},   {"na", true, false},   {"nos", false, true},   {"nas", true, true},
    {"ao", false, false},   {"\xE0", true, false}, {"aos", false, true},   {"\xE0s", true, true},
    {"pelo", false, false}, {"pela", true, false}, {"pelos", false, true}, {"pelas", true, true},
}};

const Article* ArticleNamed(std::string_view word) {
    std::string lower = AnsiLowerCase(word);
    for (const Article& a : kArticles)
        if (a.word == lower) return &a;
    return nullptr;
}

// Words that follow a numeral-like letter without making it an ordinal (o X da questão).
bool IsFunctionWord(std::string_view word) {
    static constexpr std::array<std::string_view, 16> kWords{
        "que", "com",    "para", "por",  "n\xE3o", "nem",    "mas",  "foi",
        "era", "s\xE3o", "tem",  "mais", "como",   "quando", "onde", "pelo"};
    std::string lower = AnsiLowerCase(word);
    return lower.size() < 3 || std::find(kWords.begin(), kWords.end(), lower) != kWords.end();
}

// The noun after the numeral at k: a capitalised word; for a numeral of two letters or more
// also a small word that is no function word (a XV bienal).
bool NounFollows(const Reading& r, std::size_t k, bool longNumeral) {
    if (!IsKind(r, k + 1, Kind::Blank) || !IsKind(r, k + 2, Kind::Word)) return false;
    std::string noun = TextOf(r, k + 2);
    if (IsAcronym(noun) || IsFunctionWord(noun)) return false;
    return IsCapital(FirstByte(r, k + 2)) || longNumeral;
}

bool AtSentenceStart(const Reading& r, std::size_t k) {
    if (k == 0) return true;
    if (!IsKind(r, k - 1, Kind::Blank) || k < 2) return false;
    unsigned char c = IsKind(r, k - 2, Kind::Symbol) ? FirstByte(r, k - 2) : 0;
    return c == '.' || c == '!' || c == '?' || c == ':';
}

std::string Plural(const std::string& words) {
    std::vector<std::string> out;
    std::string w;
    for (char c : words + " ") {
        if (c != ' ') {
            w += c;
        } else if (!w.empty()) {
            out.push_back(w + "s");
            w.clear();
        }
    }
    return JoinWords(out);
}

// ---- words of letters and digits

bool JoinsName(const Reading& r, std::size_t k) {
    if (!IsKind(r, k, Kind::Symbol)) return false;
    unsigned char c = FirstByte(r, k);
    return c == '_' || c == '$' || c == '%' || c == '@' || c == '\\' || c == '&' || c == '#';
}

// Letters and digits side by side, a dash allowed between letters and digits (COVID-19).
std::size_t MixedEnd(const Reading& r, std::size_t k, std::size_t& words, std::size_t& numbers) {
    words = numbers = 0;
    Kind last = Kind::Blank;
    while (IsKind(r, k, Kind::Word) || IsKind(r, k, Kind::Number)) {
        last = r.tokens[k].kind;
        (last == Kind::Word ? words : numbers) += 1;
        bool dash = IsSymbol(r, k + 1, '-') && IsKind(r, k + 2, Kind::Number) &&
                    last == Kind::Word && !IsKind(r, k + 3, Kind::Word);
        k += dash ? 2 : 1;
    }
    return k;
}

// COVID, NASA: said as a word; a closing consonant that Portuguese never closes a syllable with
// (the d of COVID) is said as written too.
bool IsSayable(const std::string& letters) {
    if (AcronymIsSayable(letters)) return true;
    std::size_t n = letters.size();
    return n >= 4 && kConsonants.Has(letters[n - 1]) && AcronymIsSayable(letters.substr(0, n - 1));
}

std::string LettersSaid(const std::string& letters) {
    std::string lower = AnsiLowerCase(letters);
    bool capitals = IsAcronym(letters) || letters.size() == 1;
    if (capitals || lower == letters) return IsSayable(letters) ? lower : SpellAcronym(letters);
    return letters;  // iPhone, Win: a name as it is written
}

std::string DigitsSaid(const std::string& digits) {
    if (digits.size() > 4 || (digits.size() > 1 && digits[0] == '0')) return DigitWords(digits);
    return NumberWords(std::stoll(digits), false);
}

// What would be misread as something else: 25h (no hour), 2a and 1o (an ordinal without its
// mark) are left as written.
bool LeftAsWritten(const Reading& r, std::size_t from, std::size_t end) {
    if (end != from + 2 || !IsKind(r, from, Kind::Number)) return false;
    std::string letter = TextOf(r, from + 1);
    return letter.size() == 1 && AnsiLowerCase(letter) == letter;
}

}  // namespace

bool CurrencySignAt(const Reading& r, std::size_t k, Currency& currency, std::size_t& after) {
    for (const CurrencySign& c : kCurrencies) {
        bool here = c.letters.empty() ? IsSymbol(r, k, c.sign)
                                      : IsWord(r, k, c.letters) && IsSymbol(r, k + 1, c.sign);
        if (!here) continue;
        currency = c.currency;
        after = k + (c.letters.empty() ? 1 : 2);
        return true;
    }
    return false;
}

std::string ScaleSaid(std::string_view written, long long whole) {
    const ScaleName* scale = ScaleNamed(written);
    if (scale == nullptr) return {};
    return std::string(whole == 1 ? scale->one : scale->many);
}

bool ReadDocumentNumber(Reading& r) {
    std::size_t end = DocumentEnd(r, r.k);
    if (end == 0) return false;
    std::string words;
    for (std::size_t k = r.k; k < end; ++k) {
        if (IsKind(r, k, Kind::Number)) {
            words += " " + DigitWords(TextOf(r, k));
        } else {
            const char* said = SeparatorSaid(FirstByte(r, k));
            words += said[0] == ',' ? std::string(said) : std::string(",") + " " + said;
        }
    }
    Say(r, Trim(words));
    r.k = end;
    return true;
}

bool ReadRomanBeforeNoun(Reading& r) {
    int value = 0;
    std::string numeral = TextOf(r, r.k);
    if (!IsRomanNumeral(numeral, value) || value >= 100) return false;
    bool longNumeral = numeral.size() >= 2;
    const Article* article = nullptr;
    if (r.k >= 2 && IsKind(r, r.k - 1, Kind::Blank)) article = ArticleNamed(TextOf(r, r.k - 2));
    if (!NounFollows(r, r.k, longNumeral && article != nullptr)) return false;
    bool feminine = false, plural = false;
    if (article != nullptr) {
        feminine = article->feminine, plural = article->plural;
    } else if (longNumeral && AtSentenceStart(r, r.k)) {
        feminine = IsFeminineNoun(TextOf(r, r.k + 2));
    } else {
        return false;
    }
    std::string said = OrdinalText(feminine ? Gender::Feminine : Gender::Masculine, value);
    Say(r, plural ? Plural(said) : said);
    r.k += 1;
    return true;
}

bool ReadMixedWord(Reading& r) {
    std::size_t words = 0, numbers = 0;
    std::size_t end = MixedEnd(r, r.k, words, numbers);
    if (words == 0 || numbers == 0 || !StartsForm(r, r.k) || !EndsForm(r, end)) return false;
    if (JoinsName(r, r.k - 1) || JoinsName(r, end) || LeftAsWritten(r, r.k, end)) return false;
    // arquivo.mp3: the point already passed would be heard as a full stop.
    if (r.k > 0 && IsSymbol(r, r.k - 1, '.') && !r.out.empty() && r.out.back() == '.') {
        r.out.pop_back();
        Say(r, "ponto");
    }
    std::vector<std::string> said;
    for (std::size_t k = r.k; k < end; ++k) {
        if (IsKind(r, k, Kind::Word)) said.push_back(LettersSaid(TextOf(r, k)));
        if (IsKind(r, k, Kind::Number)) said.push_back(DigitsSaid(TextOf(r, k)));
    }
    Say(r, JoinWords(said));
    r.k = end;
    return true;
}

}  // namespace ptbr
