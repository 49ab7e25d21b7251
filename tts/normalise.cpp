// Module uttsPreproc: the abbreviation table and the normalisation of one utterance.
#include "tts/normalise.h"

#include <string>

#include "tts/ansi_text.h"
#include "tts/char_classes.h"

namespace tts {
namespace {

PreprocState& State() {
    static PreprocState state;
    return state;
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
bool IsDigitAt(std::string_view text, std::size_t pos) {
    return pos < text.size() && IsDigit(static_cast<unsigned char>(text[pos]));
}
unsigned char At(std::string_view text, std::size_t pos) {
    return pos < text.size() ? static_cast<unsigned char>(text[pos]) : 0;
}

constexpr unsigned char kOrdinalMasculine = 0xBA;  // º
constexpr unsigned char kOrdinalFeminine = 0xAA;   // ª
constexpr std::size_t kMaxNumberDigits = 15;

// A "." that separates thousands: exactly three digits follow it, then no further digit.
bool IsThousandsPoint(std::string_view text, std::size_t pos) {
    return At(text, pos) == '.' && IsDigitAt(text, pos + 1) && IsDigitAt(text, pos + 2) &&
           IsDigitAt(text, pos + 3) && !IsDigitAt(text, pos + 4);
}

// A run of digits and dashes with at least one dash (a telephone or document number) is read
// one character at a time. A long run without a dash is read as many numbers, each starting
// here again: `dashlessEnd` remembers where the run already looked at ends, so that the run is
// scanned once and not once per number (a line of a million digits).
bool ReadDigitsAndDashes(std::string_view text, std::size_t& pos, std::string& out,
                         std::size_t& dashlessEnd) {
    if (pos < dashlessEnd) return false;
    std::size_t end = pos;
    bool dash = false;
    while (end < text.size() && (IsDigit(At(text, end)) || text[end] == '-')) {
        dash = dash || text[end] == '-';
        ++end;
    }
    if (!dash) {
        dashlessEnd = end;
        return false;
    }
    for (; pos < end; ++pos) {
        out += ' ';
        out += text[pos] == '-' ? std::string("tra\xE7o") : CardinalText(text[pos] - '0');
    }
    return true;
}

// The ordinal endings after the digits: º ª o. a. os. as.
bool ReadOrdinalEnding(std::string_view text, std::size_t& pos, std::int64_t value,
                       std::string& out) {
    unsigned char c = At(text, pos);
    if (c == kOrdinalMasculine || c == kOrdinalFeminine) {
        out = OrdinalText(c == kOrdinalFeminine ? Gender::Feminine : Gender::Masculine, value);
        pos += 1;
        return true;
    }
    if (c != 'o' && c != 'a') return false;
    Gender gender = c == 'a' ? Gender::Feminine : Gender::Masculine;
    if (At(text, pos + 1) == '.') {
        out = OrdinalText(gender, value);
        pos += 2;
        return true;
    }
    if (At(text, pos + 1) == 's' && At(text, pos + 2) == '.') {
        out = OrdinalText(gender, value) + "s";
        pos += 3;
        return true;
    }
    return false;
}

}  // namespace

const PreprocState& PreprocModule() {
    return State();
}

bool LoadAbbreviations(const std::string& path) {
    std::vector<Abbreviation>& table = State().abbreviations;
    table.clear();
    std::vector<std::string> lines;
    if (!ReadTextLines(path, lines)) return false;
    for (const std::string& raw : lines) {
        if (table.size() >= kAbbreviationCapacity) break;
        std::string line = Trim(raw);
        if (line.empty() || line[0] == ';') continue;
        std::size_t equals = line.find('=');
        Abbreviation entry;
        if (equals == std::string::npos) {
            entry.expansion = line;  // takes a place, but its empty key never matches
        } else {
            entry.key = AnsiUpperCase(Trim(std::string_view(line).substr(0, equals)));
            entry.expansion = Trim(std::string_view(line).substr(equals + 1));
        }
        if (entry.expansion.size() > kExpansionLength) entry.expansion.resize(kExpansionLength);
        table.push_back(std::move(entry));
    }
    return true;
}

std::string FindAbbreviation(std::string_view word) {
    if (word.empty()) return {};
    std::string key = AnsiUpperCase(word);
    for (const Abbreviation& entry : State().abbreviations)
        if (entry.key == key) return entry.expansion;
    return {};
}

std::string ReadWordToken(std::string_view text, std::size_t& pos) {
    std::size_t start = pos;
    bool vowelless = true;
    while (pos < text.size() && kWordLetters.Has(At(text, pos))) {
        vowelless = vowelless && kConsonants.Has(At(text, pos));
        ++pos;
        if (At(text, pos) == '-') ++pos;  // guarda-chuva is one word
    }
    std::string run(text.substr(start, pos - start));
    if (!vowelless) return run;
    if (At(text, pos) == '.' && !FindAbbreviation(run).empty()) return run;
    std::string spelled;
    for (char c : run) spelled += CharacterName(static_cast<unsigned char>(c));
    return spelled;
}

namespace {

// ReadNumberToken with what an earlier call of the same text learnt of the run (see
// ReadDigitsAndDashes).
std::string ReadNumber(std::string_view text, std::size_t& pos, std::size_t& dashlessEnd) {
    std::string out;
    if (ReadDigitsAndDashes(text, pos, out, dashlessEnd)) return out;
    std::string zeros;
    while (At(text, pos) == '0' && IsDigitAt(text, pos + 1)) {
        zeros += "zero ";
        ++pos;
    }
    std::int64_t value = 0;
    std::size_t digits = 0;
    while (pos < text.size()) {
        if (IsDigit(At(text, pos))) {
            if (digits == kMaxNumberDigits) break;  // the rest is read as a new number
            value = value * 10 + (text[pos] - '0');
            ++digits;
            ++pos;
        } else if (IsThousandsPoint(text, pos)) {
            ++pos;
        } else {
            break;
        }
    }
    if (pos < text.size() && text[pos] != ' ' && ReadOrdinalEnding(text, pos, value, out))
        return out;
    return zeros + CardinalText(value);
}

}  // namespace

std::string ReadNumberToken(std::string_view text, std::size_t& pos) {
    std::size_t dashlessEnd = 0;
    return ReadNumber(text, pos, dashlessEnd);
}

namespace {

// Tabs and line breaks part words as a blank does: "o\tu" is two words, and a point before a
// line break ends a sentence rather than joining two words ("a.b").
std::string BlanksForBreaks(std::string_view input) {
    std::string text(input);
    for (char& c : text)
        if (c == '\t' || c == '\n' || c == '\r') c = ' ';
    return text;
}

// A point that closes an abbreviation: followed by a blank, or ending the text.
bool ClosesAbbreviation(std::string_view text, std::size_t pos) {
    return At(text, pos) == '.' && (pos + 1 == text.size() || text[pos + 1] == ' ');
}

}  // namespace

std::string NormaliseText(std::string_view input) {
    std::string single;
    if (input.size() == 1) {
        single = CharacterName(static_cast<unsigned char>(input[0]));
        input = single;
    }
    std::string spaced = BlanksForBreaks(input);
    std::string_view text = spaced;
    std::string out;
    out.reserve(text.size() * 2);
    std::size_t pos = 0;
    std::size_t dashlessEnd = 0;
    while (pos < text.size()) {
        unsigned char c = At(text, pos);
        if (c == '-' && pos > 0 && text[pos - 1] == ' ' && At(text, pos + 1) == ' ') {
            out += ',';  // "a - b": the dash between blanks is a pause
            ++pos;
        } else if (c == '-' && IsDigitAt(text, pos + 1)) {
            out += "menos ";
            ++pos;
        } else if (IsDigit(c)) {
            out += ReadNumber(text, pos, dashlessEnd);
            out += ' ';
            while (pos + 1 < text.size() && (text[pos] == ',' || text[pos] == '.') &&
                   IsDigitAt(text, pos + 1)) {
                out += text[pos] == ',' ? "v\xEDrgula " : "ponto ";
                ++pos;
                out += ReadNumber(text, pos, dashlessEnd);
                out += ' ';
            }
        } else if (kWordLetters.Has(c)) {
            std::string word = ReadWordToken(text, pos);
            std::string expansion;
            if (ClosesAbbreviation(text, pos)) expansion = FindAbbreviation(word);
            if (!expansion.empty()) {
                out += expansion;
                // Mid-text the point belongs to the abbreviation; at the end it also closes
                // the sentence, and stays to say so.
                if (pos + 1 < text.size()) ++pos;
            } else {
                out += word;
            }
        } else if (text.substr(pos, 3) == "...") {
            out += "... ";
            pos += 3;
        } else if (c == '.' && pos + 1 < text.size() && text[pos + 1] != ' ') {
            out += " ponto ";  // "a.b" reads "a ponto b"
            ++pos;
        } else if (kPunctuation.Has(c)) {
            out += static_cast<char>(c);
            ++pos;
        } else {
            out += ' ';
            out += CharacterName(c);
            out += ' ';
            ++pos;
        }
    }
    return out;
}

}  // namespace tts
