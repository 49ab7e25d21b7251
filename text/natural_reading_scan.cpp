// The scanner under natural reading: tokens, output, and the small tests of the forms.
#include "text/natural_reading_scan.h"

#include <algorithm>
#include <array>

#include "text/ansi_text.h"
#include "text/char_classes.h"
#include "text/word_tables.h"

namespace ptbr {
namespace {

// ReadAmount rejects a whole or decimal part longer than this before calling std::stoll, so a
// 15-digit run is read as a number and a 16-digit run is left to other readers; 15 digits always
// fit in a long long.
constexpr std::size_t kMaxDigits = 15;  // what the number words can say (below 10^15)
// In Windows-1252 this byte is the no-break space, which is counted as a blank. A number grouped
// with it ("1" no-break "000") still forms groups, because ReadGroups takes any one-byte blank
// token.
constexpr unsigned char kNoBreakSpace = 0xA0;

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsBlank(unsigned char c) {
    return c == ' ' || c == kNoBreakSpace;
}
// Gives 0 past the end, so callers can look at the byte after a match without a bounds check; 0 is
// no digit and no blank.
unsigned char ByteAt(std::string_view text, std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
}

// A byte takes the kind of the first test it passes; anything that is not a letter, digit or blank
// is a Symbol.
Kind KindOf(unsigned char c) {
    if (kWordLetters.Has(c)) return Kind::Word;
    if (IsDigit(c)) return Kind::Number;
    if (IsBlank(c)) return Kind::Blank;
    return Kind::Symbol;
}

std::vector<Token> Tokenise(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        Kind kind = KindOf(ByteAt(text, i));
        std::size_t from = i++;
        if (kind != Kind::Symbol)
            while (i < text.size() && KindOf(ByteAt(text, i)) == kind) ++i;
        tokens.push_back({kind, from, i - from});
    }
    return tokens;
}

// Most words with letters are in capitals: a heading or a shout, not a text with acronyms.
bool IsShouting(const Reading& r) {
    // Only Word tokens of two or more bytes are counted, so single letters such as "A" or "e"
    // neither help nor hurt.
    std::size_t words = 0, capitals = 0;
    for (std::size_t k = 0; k < r.tokens.size(); ++k) {
        if (r.tokens[k].kind != Kind::Word || r.tokens[k].size < 2) continue;
        ++words;
        capitals += IsAcronym(TextOf(r, k));
    }
    // At least three all-capital words, and at least 70% of the counted words. For 10 words with 7
    // in capitals, 70 >= 70 is true. "A ONU e a OMS" counts only ONU and OMS, and 2 < 3 is false.
    return capitals >= 3 && capitals * 10 >= words * 7;
}

// After the first group: ".ddd" or " ddd" groups, one kind of separator throughout.
std::size_t ReadGroups(const Reading& r, std::size_t k, std::string& digits) {
    // k is the token after the first group. Each step needs a point or a one-byte blank at k and
    // exactly three digits at k+1. The function returns the token after the last group taken, or k
    // itself when none was taken. For "1.000 000" it takes ".000" and stops at the blank, because
    // it has a different separator.
    unsigned char separator = 0;
    while (IsKind(r, k + 1, Kind::Number) && r.tokens[k + 1].size == 3 &&
           (IsSymbol(r, k, '.') || (IsKind(r, k, Kind::Blank) && r.tokens[k].size == 1))) {
        // The separator is the raw first byte, so a space and a no-break space count as different
        // separators and end the grouping.
        unsigned char sep = FirstByte(r, k);
        if (separator != 0 && sep != separator) break;
        separator = sep;
        digits += TextOf(r, k + 1);
        k += 2;
    }
    return k;
}

}  // namespace

// Reading holds a std::string_view of the text, so the text must outlive the Reading. shouting is
// decided once, over the whole text, before any token is read.
Reading StartReading(std::string_view text, NaturalReader reader) {
    Reading r;
    r.text = text;
    r.reader = reader;
    r.tokens = Tokenise(text);
    r.shouting = IsShouting(r);
    return r;
}

// A capital is a word letter that AnsiLower changes; digits and symbols never count.
bool IsCapital(unsigned char c) {
    return kWordLetters.Has(c) && AnsiLower(c) != c;
}

// Empty strings add neither a word nor a blank: {"um", "", "mil"} gives "um mil".
std::string JoinWords(const std::vector<std::string>& words) {
    std::string out;
    for (const std::string& w : words)
        if (!w.empty()) out += (out.empty() ? "" : " ") + w;
    return out;
}

// Bounds are checked here, so TextOf, FirstByte, IsWord and IsSymbol all answer false, empty or 0
// past the end. Callers can probe k+1 and k+2 freely.
bool IsKind(const Reading& r, std::size_t k, Kind kind) {
    return k < r.tokens.size() && r.tokens[k].kind == kind;
}

std::string TextOf(const Reading& r, std::size_t k) {
    if (k >= r.tokens.size()) return {};
    return std::string(r.text.substr(r.tokens[k].at, r.tokens[k].size));
}

unsigned char FirstByte(const Reading& r, std::size_t k) {
    return k < r.tokens.size() ? ByteAt(r.text, r.tokens[k].at) : 0;
}

// The comparison is exact and case-sensitive.
bool IsWord(const Reading& r, std::size_t k, std::string_view word) {
    return IsKind(r, k, Kind::Word) && TextOf(r, k) == word;
}

bool IsSymbol(const Reading& r, std::size_t k, unsigned char c) {
    return IsKind(r, k, Kind::Symbol) && FirstByte(r, k) == c;
}

// A linear scan. A byte inside a token yields the next token, and a byte past the last token's
// start yields tokens.size().
std::size_t TokenAtByte(const Reading& r, std::size_t byte) {
    std::size_t k = 0;
    while (k < r.tokens.size() && r.tokens[k].at < byte) ++k;
    return k;
}

// A blank is put before the words unless the output is empty or already ends in a blank. Setting
// separate makes a following Pass of a word or number add its own blank, while a passed symbol
// sticks: "três" then "," gives "três,".
void Say(Reading& r, const std::string& words) {
    if (!r.out.empty() && !IsBlank(static_cast<unsigned char>(r.out.back()))) r.out += ' ';
    r.out += words;
    r.separate = true;
}

// Blanks in the source are passed as tokens, so a blank is inserted only right after Say.
void Pass(Reading& r, std::size_t k) {
    Kind kind = r.tokens[k].kind;
    if (r.separate && (kind == Kind::Word || kind == Kind::Number)) r.out += ' ';
    r.out += TextOf(r, k);
    r.separate = false;
}

// Grouping is tried only when the first group has one to three digits and does not start with 0,
// unless it is a lone "0". For "012.345" the whole is 12 and next points at the ".". For
// "1.500,75" the whole is 1500, grouped is true, the decimals are "75" and next is the token after
// "75".
bool ReadAmount(const Reading& r, std::size_t k, Amount& a) {
    if (!IsKind(r, k, Kind::Number)) return false;
    std::string digits = TextOf(r, k);
    std::size_t next = k + 1;
    bool mayGroup = digits.size() <= 3 && (digits[0] != '0' || digits.size() == 1);
    if (mayGroup) next = ReadGroups(r, k + 1, digits);
    if (next == k) next = k + 1;
    a.grouped = next > k + 1;
    if (IsSymbol(r, next, ',') && IsKind(r, next + 1, Kind::Number)) {
        a.decimals = TextOf(r, next + 1);
        next += 2;
    }
    if (digits.size() > kMaxDigits || a.decimals.size() > kMaxDigits) return false;
    a.whole = std::stoll(digits);
    a.next = next;
    return true;
}

// Leading zeros of the decimals are each said as " zero", but at least one digit is left for
// NumberWords. "3,05" says 3, then " vírgula zero", then 5; "3,00" says " zero" once, then
// NumberWords(0). The decimals are always masculine.
std::string AmountWords(const Amount& a, bool feminine) {
    std::string words = NumberWords(a.whole, feminine);
    if (a.decimals.empty()) return words;
    words += " v\xEDrgula";
    std::size_t i = 0;
    for (; i + 1 < a.decimals.size() && a.decimals[i] == '0'; ++i) words += " zero";
    return words + " " + NumberWords(std::stoll(a.decimals.substr(i)), false);
}

// Expects at least one digit. One digit means tenths; with two or more digits only the first two
// count, so "5" and "505" both give 50.
long long CentsOf(const std::string& decimals) {
    if (decimals.size() == 1) return (decimals[0] - '0') * 10;
    return (decimals[0] - '0') * 10 + (decimals[1] - '0');
}

// The size test runs before std::stoi, which keeps the value small; leading zeros are dropped, so
// "07" gives 7.
bool SmallNumber(const Reading& r, std::size_t k, std::size_t digits, int& value) {
    if (!IsKind(r, k, Kind::Number) || r.tokens[k].size > digits) return false;
    value = std::stoi(TextOf(r, k));
    return true;
}

// Exactly two digits, so "5" fails. value is still written for "75", but false is returned.
bool TwoDigitMinutes(const Reading& r, std::size_t k, int& value) {
    if (!IsKind(r, k, Kind::Number) || r.tokens[k].size != 2) return false;
    value = std::stoi(TextOf(r, k));
    return value <= 59;
}

// The word must sit two tokens back, with one blank between it and the number. It is lowered
// first, so "Cerca" and "Entre" match.
bool PreviousWordTakesDegrees(const Reading& r) {
    static constexpr std::array<std::string_view, 10> kWords{
        "a", "de", "em", "at\xE9", "e", "entre", "cerca", "aos", "com", "para"};
    std::size_t k = r.k;
    if (k < 2 || !IsKind(r, k - 1, Kind::Blank) || !IsKind(r, k - 2, Kind::Word)) return false;
    std::string word = AnsiLowerCase(TextOf(r, k - 2));
    return std::find(kWords.begin(), kWords.end(), word) != kWords.end();
}

// Compares the raw text from the token's first byte rather than the token, so a unit spanning
// several tokens such as "km/h" can match. The first entry in table order wins, and the comparison
// is case-sensitive. A letter or digit right after the unit rejects it: "5 kgf" finds no unit.
const UnitName* UnitAt(const Reading& r, std::size_t k, std::size_t& end) {
    if (k >= r.tokens.size()) return nullptr;
    std::size_t from = r.tokens[k].at;
    for (const UnitName& unit : UnitNames()) {
        if (r.text.substr(from, unit.written.size()) != unit.written) continue;
        unsigned char after = ByteAt(r.text, from + unit.written.size());
        if (kWordLetters.Has(after) || IsDigit(after)) continue;
        end = from + unit.written.size();
        return &unit;
    }
    return nullptr;
}

// Expects from within the text and a non-empty written form. Only the first byte is compared
// case-insensitively. A digit may follow only a form ending in a point, so "cap.4" matches while
// "nº5" does not.
bool WrittenAt(const Reading& r, std::size_t from, std::string_view written) {
    if (r.text.size() - from < written.size()) return false;
    std::string_view here = r.text.substr(from, written.size());
    if (AnsiLower(static_cast<unsigned char>(here[0])) !=
            AnsiLower(static_cast<unsigned char>(written[0])) ||
        here.substr(1) != written.substr(1))
        return false;
    unsigned char after = ByteAt(r.text, from + written.size());
    return !kWordLetters.Has(after) && !(written.back() != '.' && IsDigit(after));
}

// feminine is written only on a match; the input is lowered, and the table words are compared as
// they stand.
bool RomanContextOf(std::string_view word, bool& feminine) {
    std::string lower = AnsiLowerCase(word);
    for (const RomanContext& context : RomanContexts()) {
        if (context.word != lower) continue;
        feminine = context.feminine;
        return true;
    }
    return false;
}

// "Pedro" passes; "PEdro" and "A" fail. Digits after the first letter are allowed.
bool IsName(std::string_view word) {
    if (word.size() < 2 || !IsCapital(static_cast<unsigned char>(word[0]))) return false;
    return std::none_of(word.begin() + 1, word.end(),
                        [](char c) { return IsCapital(static_cast<unsigned char>(c)); });
}

// Only the first byte of the next word is tested, so an acronym such as "ONU" also counts as a
// name here.
bool FollowedByName(const Reading& r, std::size_t k) {
    return IsKind(r, k, Kind::Blank) && IsKind(r, k + 1, Kind::Word) &&
           IsCapital(FirstByte(r, k + 1));
}

// Every byte must be a capital, so "G20" and "Covid" are not acronyms and "ONU" is.
bool IsAcronym(std::string_view word) {
    if (word.size() < 2) return false;
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return IsCapital(static_cast<unsigned char>(c)); });
}

}  // namespace ptbr
