// Module uttsPreproc: the abbreviation table and the normalisation of one utterance.
#include "tts/normalise.h"

#include <string>

#include "text/ansi_text.h"
#include "text/char_classes.h"
#include "text/word_tables.h"

namespace tts {
namespace {

PreprocState& State() {
    static PreprocState state;
    return state;
}

bool IsDigit(unsigned char c) {
    return c >= '0' && c <= '9';
}
// What separates words: the blank, and the tab and line breaks of a pasted text.
bool IsSeparatorAt(std::string_view text, std::size_t pos) {
    if (pos >= text.size()) return true;  // the end of the text separates too
    char c = text[pos];
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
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
// one character at a time.
bool ReadDigitsAndDashes(std::string_view text, std::size_t& pos, std::string& out) {
    // Right after a digit, the run was already scanned from its start and found without a
    // dash (one with a dash is read whole): scanning it again for every group of digits would
    // make a long run take a time that grows with its square.
    if (pos > 0 && IsDigit(At(text, pos - 1))) return false;
    std::size_t end = pos;
    bool dash = false;
    while (end < text.size() && (IsDigit(At(text, end)) || text[end] == '-')) {
        dash = dash || text[end] == '-';
        ++end;
    }
    if (!dash) return false;
    for (; pos < end; ++pos) {
        out += ' ';
        out += text[pos] == '-' ? std::string("tra\xE7o") : ptbr::CardinalText(text[pos] - '0');
    }
    return true;
}

// The ordinal endings after the digits: º ª o. a. os. as.
bool ReadOrdinalEnding(std::string_view text, std::size_t& pos, std::int64_t value,
                       std::string& out) {
    unsigned char c = At(text, pos);
    if (c == kOrdinalMasculine || c == kOrdinalFeminine) {
        out = ptbr::OrdinalText(
            c == kOrdinalFeminine ? ptbr::Gender::Feminine : ptbr::Gender::Masculine, value);
        pos += 1;
        return true;
    }
    if (c != 'o' && c != 'a') return false;
    ptbr::Gender gender = c == 'a' ? ptbr::Gender::Feminine : ptbr::Gender::Masculine;
    if (At(text, pos + 1) == '.') {
        out = ptbr::OrdinalText(gender, value);
        pos += 2;
        return true;
    }
    if (At(text, pos + 1) == 's' && At(text, pos + 2) == '.') {
        out = ptbr::OrdinalText(gender, value) + "s";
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
    if (!ptbr::ReadTextLines(path, lines)) return false;
    for (const std::string& raw : lines) {
        if (table.size() >= kAbbreviationCapacity) break;
        std::string line = ptbr::Trim(raw);
        if (line.empty() || line[0] == ';') continue;
        std::size_t equals = line.find('=');
        Abbreviation entry;
        if (equals == std::string::npos) {
            entry.expansion = line;  // takes a place, but its empty key never matches
        } else {
            entry.key = ptbr::AnsiUpperCase(ptbr::Trim(std::string_view(line).substr(0, equals)));
            entry.expansion = ptbr::Trim(std::string_view(line).substr(equals + 1));
        }
        if (entry.expansion.size() > kExpansionLength) entry.expansion.resize(kExpansionLength);
        table.push_back(std::move(entry));
    }
    return true;
}

std::string FindAbbreviation(std::string_view word) {
    if (word.empty()) return {};
    std::string key = ptbr::AnsiUpperCase(word);
    for (const Abbreviation& entry : State().abbreviations)
        if (entry.key == key) return entry.expansion;
    return {};
}

std::string ReadWordToken(std::string_view text, std::size_t& pos) {
    std::size_t start = pos;
    bool vowelless = true;
    while (pos < text.size() && ptbr::kWordLetters.Has(At(text, pos))) {
        vowelless = vowelless && ptbr::kConsonants.Has(At(text, pos));
        ++pos;
        if (At(text, pos) == '-') ++pos;  // guarda-chuva is one word
    }
    std::string run(text.substr(start, pos - start));
    if (!vowelless) return run;
    if (At(text, pos) == '.' && !FindAbbreviation(run).empty()) return run;
    std::string spelled;
    for (char c : run) spelled += ptbr::CharacterName(static_cast<unsigned char>(c));
    return spelled;
}

std::string ReadNumberToken(std::string_view text, std::size_t& pos) {
    std::string out;
    if (ReadDigitsAndDashes(text, pos, out)) return out;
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
    return zeros + ptbr::CardinalText(value);
}

TextNormaliser::TextNormaliser(std::string_view text) : text_(text) {
    if (text.size() == 1) {
        single_ = ptbr::CharacterName(static_cast<unsigned char>(text[0]));
        text_ = single_;
    }
}

bool TextNormaliser::Next(std::string& out, std::size_t bytes) {
    while (pos_ < text_.size()) {
        Step(out);
        if (out.size() >= bytes && !out.empty() && out.back() == ' ') break;
    }
    return pos_ < text_.size();
}

// One case of the normalisation at the position.
void TextNormaliser::Step(std::string& out) {
    std::string_view text = text_;
    std::size_t& pos = pos_;
    unsigned char c = At(text, pos);
    if (c == '-' && pos > 0 && text[pos - 1] == ' ' && At(text, pos + 1) == ' ') {
        out += ',';  // "a - b": the dash between blanks is a pause
        ++pos;
    } else if (c == '-' && IsDigitAt(text, pos + 1)) {
        out += "menos ";
        ++pos;
    } else if (IsDigit(c)) {
        out += ReadNumberToken(text, pos);
        out += ' ';
        while (pos + 1 < text.size() && (text[pos] == ',' || text[pos] == '.') &&
               IsDigitAt(text, pos + 1)) {
            out += text[pos] == ',' ? "v\xEDrgula " : "ponto ";
            ++pos;
            out += ReadNumberToken(text, pos);
            out += ' ';
        }
    } else if (ptbr::kWordLetters.Has(c)) {
        std::string word = ReadWordToken(text, pos);
        std::string expansion;
        if (At(text, pos) == '.' && IsSeparatorAt(text, pos + 1))
            expansion = FindAbbreviation(word);
        if (!expansion.empty()) {
            out += expansion;
            // The point of an abbreviation that ends the text or its line also ends the
            // sentence, and stays for the melody.
            bool last = pos + 1 >= text.size() || text[pos + 1] == '\n' || text[pos + 1] == '\r';
            if (!last) ++pos;
        } else {
            out += word;
        }
    } else if (text.substr(pos, 3) == "...") {
        out += "... ";
        pos += 3;
    } else if (c == '.' && !IsSeparatorAt(text, pos + 1)) {
        out += " ponto ";  // "a.b" reads "a ponto b"
        ++pos;
    } else if (ptbr::kPunctuation.Has(c)) {
        out += static_cast<char>(c);
        ++pos;
    } else if (c == '\t' || c == '\n' || c == '\r') {
        out += ' ';  // words on both sides stay apart
        ++pos;
    } else {
        out += ' ';
        out += ptbr::CharacterName(c);
        out += ' ';
        ++pos;
    }
}

std::string NormaliseText(std::string_view input) {
    TextNormaliser normaliser(input);
    std::string out;
    out.reserve(input.size() * 2);
    normaliser.Next(out, static_cast<std::size_t>(-1));
    return out;
}

}  // namespace tts
