// Natural reading: the text is cut into words, numbers, blanks and symbols, and each token is
// tried against the written forms it can begin (a currency before an amount, an amount before a
// unit, a date, a time, a feminine noun; a title before a Roman numeral; an abbreviation); a
// form recognised is said in words, anything else goes through as written.
#include "text/natural_reading.h"

#include <vector>

#include "text/ansi_text.h"
#include "text/char_classes.h"
#include "text/natural_reading_forms.h"
#include "text/natural_reading_scan.h"
#include "text/natural_reading_tables.h"
#include "text/word_tables.h"

namespace ptbr {
namespace {

constexpr unsigned char kOrdinalMasculine = 0xBA;
constexpr unsigned char kOrdinalFeminine = 0xAA;
constexpr unsigned char kDegree = 0xB0;

// ---- amounts and what follows them

// A currency before an amount, with or without a blank between them.
bool CurrencyAt(const Reading& r, std::size_t k, Currency& currency, std::size_t& after) {
    if (!CurrencySignAt(r, k, currency, after)) return false;
    if (IsKind(r, after, Kind::Blank)) ++after;
    return IsKind(r, after, Kind::Number);
}

// The scale word after an amount (R$ 2 milh\xF5es, US$ 3 mi, R$ 5mil); `next` moves past it.
std::string ScaleAfter(const Reading& r, const Amount& a, std::size_t& next) {
    std::size_t k = IsKind(r, next, Kind::Blank) ? next + 1 : next;
    std::string said = ScaleSaid(TextOf(r, k), a.whole);
    if (!said.empty()) next = k + 1;
    return said;
}

// R$ 10,50: dez reais e cinquenta centavos. R$ 2 milhoes: dois milhoes de reais.
bool ReadMoney(Reading& r) {
    Currency c;
    std::size_t at = 0;
    Amount a;
    if (!CurrencyAt(r, r.k, c, at) || !ReadAmount(r, at, a)) return false;
    std::size_t next = a.next;
    std::string scale = ScaleAfter(r, a, next);
    std::string many(c.many);
    long long cents = a.decimals.empty() ? 0 : CentsOf(a.decimals);
    std::vector<std::string> words;
    if (!scale.empty()) {
        // Above the thousands the number does not agree: duas mil libras, dois milh\xF5es de
        // libras.
        bool mil = scale == "mil";
        words = {AmountWords(a, c.feminine && mil), scale, mil ? "" : "de", many};
    } else if (a.whole > 0 || cents == 0) {
        // A round million takes "de": um milhao de reais.
        bool round = a.whole >= 1000000 && a.whole % 1000000 == 0;
        words = {NumberWords(a.whole, c.feminine), round ? "de" : "",
                 a.whole == 1 ? std::string(c.one) : many, cents > 0 ? "e" : ""};
    }
    if (scale.empty() && cents > 0)
        words.insert(words.end(), {NumberWords(cents, false), cents == 1 ? "centavo" : "centavos"});
    Say(r, JoinWords(words));
    r.k = next;
    return true;
}

// 25/03/2024, 25/03, 1/04: the day (primeiro for 1), "de", the month, "de", the year.
bool ReadDate(Reading& r) {
    std::size_t k = r.k;
    int day = 0, month = 0;
    if (!SmallNumber(r, k, 2, day) || !IsSymbol(r, k + 1, '/') ||
        !SmallNumber(r, k + 2, 2, month) || day < 1 || day > 31 || month < 1 || month > 12)
        return false;
    bool hasYear = IsSymbol(r, k + 3, '/') && IsKind(r, k + 4, Kind::Number) &&
                   (TextOf(r, k + 4).size() == 2 || TextOf(r, k + 4).size() == 4);
    // Without a year, 1/2 is a fraction; a date writes its month with two digits.
    if (!hasYear && TextOf(r, k + 2).size() != 2) return false;
    std::string words = day == 1 ? "primeiro" : NumberWords(day, false);
    words += " de " + std::string(MonthName(month));
    if (hasYear) words += " de " + NumberWords(std::stoll(TextOf(r, k + 4)), false);
    Say(r, words);
    r.k = k + (hasYear ? 5 : 3);
    return true;
}

std::string HoursWords(int hours, int minutes, int seconds) {
    std::string words =
        NumberWords(hours, true) + (hours == 1 ? " hora" : (hours == 0 ? " hora" : " horas"));
    if (minutes > 0)
        words += " e " + NumberWords(minutes, false) + (minutes == 1 ? " minuto" : " minutos");
    if (seconds > 0)
        words += " e " + NumberWords(seconds, false) + (seconds == 1 ? " segundo" : " segundos");
    return words;
}

// 14h30, 8h, 9h05, 14h30min, 14:30, 14:30:15.
bool ReadTime(Reading& r) {
    std::size_t k = r.k;
    int hours = 0, minutes = 0, seconds = 0;
    if (!SmallNumber(r, k, 2, hours) || hours > 23) return false;
    if (IsWord(r, k + 1, "h")) {
        k += 2;
        if (TwoDigitMinutes(r, k, minutes)) {
            k += 1;
            if (IsWord(r, k, "min")) k += 1;
        }
    } else if (IsSymbol(r, k + 1, ':') && TwoDigitMinutes(r, k + 2, minutes)) {
        k += 3;
        if (IsSymbol(r, k, ':') && TwoDigitMinutes(r, k + 1, seconds)) k += 2;
    } else {
        return false;
    }
    Say(r, HoursWords(hours, minutes, seconds));
    r.k = k;
    return true;
}

// 4x4 is "quatro por quatro"; 24 x 0, with blanks, a score: "vinte e quatro a zero".
bool ReadTimes(Reading& r, const Amount& a) {
    std::size_t k = a.next;
    const char* joiner = nullptr;
    if (IsWord(r, k, "x") && IsKind(r, k + 1, Kind::Number)) {
        joiner = "por";
        k += 1;
    } else if (IsKind(r, k, Kind::Blank) && IsWord(r, k + 1, "x") &&
               IsKind(r, k + 2, Kind::Blank) && IsKind(r, k + 3, Kind::Number)) {
        joiner = "a";
        k += 3;
    } else {
        return false;
    }
    Say(r, AmountWords(a, false) + " " + joiner);
    r.k = k;
    r.wordsNext = true;
    return true;
}

// 1º, 2ª, and the degree sign written for the ordinal mark (1° lugar); a degree sign after
// "a", "de", "em" ... or before a digit is a degree.
bool ReadOrdinal(Reading& r, const Amount& a) {
    std::size_t k = a.next;
    unsigned char mark = IsKind(r, k, Kind::Symbol) ? FirstByte(r, k) : 0;
    if (!a.decimals.empty() || a.grouped) return false;
    if (mark == kDegree) {
        if (IsKind(r, k + 1, Kind::Number) || PreviousWordTakesDegrees(r)) {
            Say(r, NumberWords(a.whole, false) + (a.whole == 1 ? " grau" : " graus"));
            r.k = k + 1;
            return true;
        }
        mark = kOrdinalMasculine;
    }
    if (mark != kOrdinalMasculine && mark != kOrdinalFeminine) return false;
    Gender gender = mark == kOrdinalFeminine ? Gender::Feminine : Gender::Masculine;
    Say(r, OrdinalText(gender, a.whole));
    r.k = k + 1;
    return true;
}

// 10 km, 5kg, 100%, 15°C, 80 km/h.
bool ReadUnit(Reading& r, const Amount& a) {
    std::size_t k = a.next;
    if (IsKind(r, k, Kind::Blank) && TextOf(r, k).size() == 1) ++k;
    std::size_t end = 0;
    const UnitName* unit = UnitAt(r, k, end);
    if (unit == nullptr) return false;
    bool one = a.whole == 1 && a.decimals.empty();
    Say(r, AmountWords(a, unit->feminine) + " " + std::string(one ? unit->singular : unit->plural));
    r.k = TokenAtByte(r, end);
    return true;
}

// 2 horas, 201 casas, 2.000 pessoas: the number agrees with the noun.
bool ReadBeforeFeminine(Reading& r, const Amount& a) {
    std::size_t k = a.next;
    if (!a.decimals.empty() || !IsKind(r, k, Kind::Blank) || !IsKind(r, k + 1, Kind::Word))
        return false;
    std::string noun = TextOf(r, k + 1);
    if (!IsFeminineNoun(noun) || IsCapital(static_cast<unsigned char>(noun[0]))) return false;
    // "em 2020 havia": a year is no count, unless a plural noun follows it.
    bool yearLike = !a.grouped && a.whole >= 1500 && a.whole <= 2100;
    if (yearLike && noun.back() != 's') return false;
    Say(r, NumberWords(a.whole, true));
    r.k = k;
    return true;
}

bool ReadNumber(Reading& r) {
    bool forced = r.wordsNext;  // the second number of 4x4
    r.wordsNext = false;
    if (ReadDocumentNumber(r) || ReadDate(r) || ReadTime(r)) return true;
    Amount a;
    if (!ReadAmount(r, r.k, a)) return false;
    if (ReadTimes(r, a) || ReadUnit(r, a) || ReadOrdinal(r, a) || ReadBeforeFeminine(r, a))
        return true;
    if (!a.grouped && a.decimals.empty() && !forced) return ReadMixedWord(r);
    Say(r, AmountWords(a, false));  // 1 000, 1.000.000, 3,14: the readers would split them
    r.k = a.next;
    return true;
}

// ---- words

// Sr., p. ex., a. C., nº: matched on the written text from the token on.
bool ReadAbbreviation(Reading& r) {
    std::size_t from = r.tokens[r.k].at;
    for (const AbbreviationName& name : AbbreviationNames()) {
        if (!WrittenAt(r, from, name.written)) continue;
        std::size_t end = from + name.written.size();
        Say(r, std::string(name.said));
        // The point of an abbreviation that ends the text ends the sentence too.
        if (name.written.back() == '.' && Trim(r.text.substr(end)).empty()) r.out += '.';
        r.k = TokenAtByte(r, end);
        return true;
    }
    return false;
}

std::string RomanWords(int value, bool feminine, bool heading) {
    if (heading || value > 10) return NumberWords(value, false);
    return OrdinalText(feminine ? Gender::Feminine : Gender::Masculine, value);
}

// século XXI, capítulo IV, parte II, Pedro II, Bento XVI.
bool ReadRomanAfterWord(Reading& r) {
    int value = 0;
    std::size_t k = r.k;
    if (!IsKind(r, k + 1, Kind::Blank) || !IsKind(r, k + 2, Kind::Word) ||
        !IsRomanNumeral(TextOf(r, k + 2), value))
        return false;
    bool feminine = false;
    if (!RomanContextOf(TextOf(r, k), feminine)) {
        if (!IsName(TextOf(r, k)) || value > 40 || FollowedByName(r, k + 3)) return false;
        feminine = TextOf(r, k).back() == 'a';
    }
    Pass(r, k);
    Pass(r, k + 1);
    Say(r, RomanWords(value, feminine, false));
    r.k = k + 3;
    return true;
}

// A word joined to a name by "_", "$" or "%" is part of an identifier (FIRST_UID, $PATH,
// SIG%s), which no one reads as an acronym.
bool JoinsIdentifier(const Reading& r, std::size_t k) {
    if (!IsKind(r, k, Kind::Symbol) && !IsKind(r, k, Kind::Number)) return false;
    unsigned char c = FirstByte(r, k);
    return c == '_' || c == '$' || c == '%' || c == '@' || c == '\\' || IsKind(r, k, Kind::Number);
}

// INSS, IBGE are spelled; ONU, NASA said as words.
bool ReadAcronym(Reading& r) {
    std::string word = TextOf(r, r.k);
    if (r.shouting || !IsAcronym(word)) return false;
    if (JoinsIdentifier(r, r.k - 1) || JoinsIdentifier(r, r.k + 1)) return false;
    Say(r, AcronymIsSayable(word) ? AnsiLowerCase(word) : SpellAcronym(word));
    r.k += 1;
    return true;
}

// ---- symbols

// -5 at a word's start: "menos", and the number in words with what follows it (-5°C).
bool ReadMinus(Reading& r) {
    bool atStart = r.k == 0 || IsKind(r, r.k - 1, Kind::Blank);
    if (!atStart || !IsSymbol(r, r.k, '-') || !IsKind(r, r.k + 1, Kind::Number)) return false;
    // The splitter says a plain -12 with its own minus prompt and recorded number words.
    bool plain = r.k + 2 >= r.tokens.size() || IsKind(r, r.k + 2, Kind::Blank);
    if (r.reader == NaturalReader::Splitter && plain) return false;
    Say(r, "menos");
    r.k += 1;
    r.wordsNext = true;
    return true;
}

void ReadToken(Reading& r) {
    bool done = false;
    switch (r.tokens[r.k].kind) {
        case Kind::Number:
            done = ReadNumber(r);
            break;
        case Kind::Word:
            done = ReadAbbreviation(r) || ReadMoney(r) || ReadRomanAfterWord(r) ||
                   ReadRomanBeforeNoun(r) || ReadMixedWord(r) || ReadAcronym(r);
            break;
        case Kind::Symbol:
            done = ReadMoney(r) || ReadAbbreviation(r) || ReadMinus(r);
            break;
        case Kind::Blank:
            break;
    }
    if (done) return;
    r.wordsNext = false;
    Pass(r, r.k);
    r.k += 1;
}

// A Roman numeral alone on its line is a chapter head.
bool ReadHeading(std::string_view text, std::string& out) {
    std::string head = Trim(text);
    if (!head.empty() && (head.back() == '.' || head.back() == ':')) head.pop_back();
    int value = 0;
    if (!IsRomanNumeral(head, value)) return false;
    out = RomanWords(value, false, true);
    return true;
}

}  // namespace

std::string ReadNaturally(std::string_view text, NaturalReader reader) {
    // A lone character keeps its name: a mark, or a letter I or V typed alone.
    if (Trim(text).size() <= 1) return std::string(text);
    std::string heading;
    if (ReadHeading(text, heading)) return heading;
    Reading r = StartReading(text, reader);
    while (r.k < r.tokens.size()) ReadToken(r);
    return r.out;
}

NaturalReadingState& NaturalReadingModule() {
    static NaturalReadingState state;
    return state;
}

}  // namespace ptbr
