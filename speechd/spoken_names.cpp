/*
 * Turns a client's text, characters and key names into the Windows-1252 words the voices read.
 * SpokenText brings UTF-8 into the code page, and RejoinServerForms joins amounts and dates that
 * the server split. NameQuotes and NameSigns put names in place of signs wherever Named says the
 * punctuation mode asks for them, using either the sign tables or the client's own lists.
 * CharacterSaid, SpelledText, CutAtCapitals and KeySaid name single characters, spell a text, cut
 * it at capitals and name keys. No state is kept between calls; each takes the settings it is
 * given.
 */
#include "speechd/spoken_names.h"

#include <array>
#include <cstdio>

#include "platform/os/cp1252.h"
#include "text/ansi_text.h"
#include "text/char_classes.h"
#include "text/sign_names.h"
#include "text/word_tables.h"

namespace spd {

namespace {

// Signs of money stand for a word of the amount ("5 \x80" is "cinco euros"): said at every
// mode, as a listener would otherwise hear a bare number.
constexpr std::string_view kAmountSigns = "\x80\xA3\xA5";
constexpr std::string_view kPauseSigns = ".,;:!?";
constexpr std::string_view kQuoteSigns = "\"'\x82\x84\x8B\x91\x92\x93\x94\x9B\xAB\xBB";

struct KeyName {
    const char* key;
    const char* said;
};

// A key is looked up here first, exactly and in lower case. Names that are not here go on to the
// function keys, then single characters, and are otherwise said as written.
constexpr std::array<KeyName, 46> kKeyNames = {{
    {"alt", "alt"},
    {"control", "controle"},
    {"hyper", "hiper"},
    {"meta", "meta"},
    {"shift", "shift"},
    {"super", "super"},
    {"backspace", "retrocesso"},
    {"break", "break"},
    {"delete", "deletar"},
    {"down", "seta para baixo"},
    {"end", "fim"},
    {"enter", "enter"},
    {"escape", "esc"},
    {"home",
     "in\xED"
     "cio"},
    {"insert", "inserir"},
    {"kp-*",
     "asterisco do teclado num\xE9"
     "rico"},
    {"kp-+",
     "mais do teclado num\xE9"
     "rico"},
    {"kp--",
     "menos do teclado num\xE9"
     "rico"},
    {"kp-.",
     "ponto do teclado num\xE9"
     "rico"},
    {"kp-/",
     "barra do teclado num\xE9"
     "rico"},
    {"kp-delete",
     "deletar do teclado num\xE9"
     "rico"},
    {"kp-enter",
     "enter do teclado num\xE9"
     "rico"},
    {"left", "seta para a esquerda"},
    {"menu", "menu"},
    {"next",
     "p\xE1"
     "gina abaixo"},
    {"num-lock", "num lock"},
    {"pause", "pausa"},
    {"print", "print screen"},
    {"prior",
     "p\xE1"
     "gina acima"},
    {"right", "seta para a direita"},
    {"scroll-lock", "scroll lock"},
    {"space", "espa\xE7o"},
    {"tab", "tab"},
    {"up", "seta para cima"},
    {"window", "tecla windows"},
    {"double-quote", "aspas"},
    {"underscore", "sublinhado"},
    {"caps-lock", "caps lock"},
    {"page-up",
     "p\xE1"
     "gina acima"},
    {"page-down",
     "p\xE1"
     "gina abaixo"},
    {"return", "enter"},
    {"esc", "esc"},
    {"ctrl", "controle"},
    {"win", "tecla windows"},
    {"altgr", "alt gr"},
    {"minus", "menos"},
}};

// Decides what counts as part of a word: NameSigns passes these bytes through, InsideWord checks a
// hyphen's or apostrophe's neighbours with it, and CutAtCapitals uses it to find where words
// start.
bool IsLetterOrDigit(unsigned char c) {
    return ptbr::kWordLetters.Has(c) || (c >= '0' && c <= '9') || c == 0xAA || c == 0xBA ||
           c == 0xDF || c == 0xFF || (c >= 0xC0 && c != 0xD7 && c != 0xF7);
}

bool IsUpperLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7);
}

// The client's own lists of signs for "some" and "most" when it sent them; else the table the
// console's punctuation levels use.
bool Named(unsigned char c, const NamingSettings& s) {
    const auto in = [c](std::string_view set) {
        return set.find(static_cast<char>(c)) != set.npos;
    };
    // A sign with no name is never named, not even a sign of money. Money signs that do have a
    // name are named at every mode, None included.
    if (SignName(c) == nullptr) return false;
    if (in(kAmountSigns)) return true;
    switch (s.punctuation) {
        case PunctuationMode::None:
            return false;
        case PunctuationMode::Some:
            return s.someSigns.empty() ? SignNamedAt(c, SignLevel::Some) : in(s.someSigns);
        case PunctuationMode::Most:
            return s.mostSigns.empty() ? SignNamedAt(c, SignLevel::Most) : in(s.mostSigns);
        case PunctuationMode::All:
            return SignNamedAt(c, SignLevel::All);
    }
    return false;
}

// False at either end of the text: in "1-2" the hyphen has digits on both sides and stays, while
// in "-5" it is at the start and does not.
bool InsideWord(std::string_view text, std::size_t i) {
    return i > 0 && i + 1 < text.size() &&
           IsLetterOrDigit(static_cast<unsigned char>(text[i - 1])) &&
           IsLetterOrDigit(static_cast<unsigned char>(text[i + 1]));
}

// F1 to F24: "efe" and the number in words.
bool FunctionKeySaid(std::string_view key, std::string& said) {
    // Only a lower-case "f" with one or two digits qualifies: "f11" gives the word and then the
    // words for 11. "f0", "f25" and "F1" fall through to OneKeySaid's later rules.
    if (key.size() < 2 || key.size() > 3 || key[0] != 'f') return false;
    int number = 0;
    if (!ptbr::ParseInteger(key.substr(1), number) || number < 1 || number > 24) return false;
    said =
        "\xE9"
        "fe " +
        ptbr::CardinalText(number);
    return true;
}

std::string OneKeySaid(std::string_view key) {
    for (const KeyName& k : kKeyNames)
        if (key == k.key) return k.said;
    std::string said;
    if (FunctionKeySaid(key, said)) return said;
    // A one-character key is named as a character. An upper-case one gets kCapitalWord before it
    // whatever the capitals setting, since no settings reach here.
    if (key.size() == 1) {
        bool capital = false;
        said = CharacterSaid(static_cast<unsigned char>(key[0]), capital);
        return capital ? std::string(kCapitalWord) + " " + said : said;
    }
    return std::string(key);
}

}  // namespace

// Only these exact lower-case words are taken; on any other value the mode is left unchanged and
// false is returned.
bool ParsePunctuationMode(std::string_view value, PunctuationMode& mode) {
    if (value == "none") {
        mode = PunctuationMode::None;
    } else if (value == "some") {
        mode = PunctuationMode::Some;
    } else if (value == "most") {
        mode = PunctuationMode::Most;
    } else if (value == "all") {
        mode = PunctuationMode::All;
    } else {
        return false;
    }
    return true;
}

bool ParseCapitalMode(std::string_view value, CapitalMode& mode) {
    if (value == "none") {
        mode = CapitalMode::None;
    } else if (value == "spell") {
        mode = CapitalMode::Spell;
    } else if (value == "icon") {
        mode = CapitalMode::Icon;
    } else {
        return false;
    }
    return true;
}

std::string NameSigns(std::string_view text, const NamingSettings& settings) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // Letters, digits and blanks pass as they are; any control byte becomes a blank.
        if (IsLetterOrDigit(c) || c == ' ' || c < ' ') {
            out += c < ' ' ? ' ' : static_cast<char>(c);
            continue;
        }
        const bool pause = kPauseSigns.find(static_cast<char>(c)) != std::string_view::npos;
        if (Named(c, settings)) {
            out += ' ';
            out += SignName(c);
            // A pause sign follows its own name so the voice still pauses: if "," is named, "a,b"
            // becomes "a", a blank, the name, ", " and "b".
            out += pause ? std::string(1, static_cast<char>(c)) + " " : std::string(" ");
        } else if (pause || ((c == '-' || c == '\'') && InsideWord(text, i))) {
            out += static_cast<char>(c);
        } else {
            out += ' ';
        }
    }
    return out;
}

std::string NameQuotes(std::string_view text, const NamingSettings& settings) {
    std::string out;
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        const bool quote = kQuoteSigns.find(ch) != std::string_view::npos;
        // Unlike NameSigns, this ignores InsideWord: a named apostrophe is replaced even inside a
        // word, and every other byte is copied unchanged.
        out +=
            quote && Named(c, settings) ? std::string(" ") + SignName(c) + " " : std::string(1, ch);
    }
    return out;
}

namespace {

bool DigitAt(std::string_view t, std::size_t i) {
    return i < t.size() && t[i] >= '0' && t[i] <= '9';
}

// Two digits at `i` forming a number from 1 to `most`.
bool TwoDigitsUpTo(std::string_view t, std::size_t i, int most) {
    if (!DigitAt(t, i) || !DigitAt(t, i + 1)) return false;
    const int n = (t[i] - '0') * 10 + (t[i + 1] - '0');
    return n >= 1 && n <= most;
}

// "dd mm yyyy" at `i` (the caller knows no digit is before it), not followed by more digits.
bool SplitDateAt(std::string_view t, std::size_t i) {
    // The first pair checks its own bounds. The size check then comes before any fixed index past
    // it is read. "00 03 2024" and "25 13 2024" fail the ranges.
    if (!TwoDigitsUpTo(t, i, 31) || t.size() < i + 10 || t[i + 2] != ' ' ||
        !TwoDigitsUpTo(t, i + 3, 12) || t[i + 5] != ' ')
        return false;
    for (std::size_t k = i + 6; k < i + 10; ++k)
        if (!DigitAt(t, k)) return false;
    return !DigitAt(t, i + 10);
}

}  // namespace

std::string RejoinServerForms(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Trace "1.250 ,50": at the blank, the 0 before it is a digit and ",5" follows, so the
        // blank is skipped and "1.250,50" comes out.
        if (text[i] == ' ' && i > 0 && DigitAt(text, i - 1) && i + 1 < text.size() &&
            text[i + 1] == ',' && DigitAt(text, i + 2))
            continue;  // "1.250 ,50"
        // The check for a digit before stops a match inside a longer number: in "125 03 2024" the
        // start at "25" follows the digit 1 and is not taken.
        if ((i == 0 || !DigitAt(text, i - 1)) && SplitDateAt(text, i)) {
            out.append(text.substr(i, 2)).append("/").append(text.substr(i + 3, 2)).append("/");
            out.append(text.substr(i + 6, 4));
            i += 9;
            continue;
        }
        out += text[i];
    }
    return out;
}

std::string CharacterSaid(unsigned char c, bool& capital) {
    capital = IsUpperLetter(c);
    if (SignName(c) != nullptr) return SignName(c);
    std::string name = ptbr::CharacterName(c);
    // The table's names of capitals are written as they are said; the module says them in
    // lower case, which the voices read the same way.
    return ptbr::Trim(ptbr::AnsiLowerCase(name));
}

std::string SpelledText(std::string_view text, const NamingSettings& settings) {
    std::string out;
    for (char ch : text) {
        bool capital = false;
        std::string name = CharacterSaid(static_cast<unsigned char>(ch), capital);
        if (name.empty()) continue;
        if (!out.empty()) out += ", ";
        // Only Spell adds kCapitalWord; with Icon or None, capitals are named like other letters.
        // So "Ab" in Spell gives kCapitalWord, the name of A, ", " and the name of b.
        if (capital && settings.capitals == CapitalMode::Spell)
            out += std::string(kCapitalWord) + " ";
        out += name;
    }
    return out;
}

std::vector<TextPiece> CutAtCapitals(std::string_view text) {
    std::vector<TextPiece> pieces;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // A word starts at index 0 or after any byte that is not a word character, so a capital
        // right after a digit, as in "2B", does not cut.
        const bool wordStart = i == 0 || !IsLetterOrDigit(static_cast<unsigned char>(text[i - 1]));
        // The first piece starts at index 0 whether or not it is a capital: "ola Mundo X" gives
        // {false, "ola "}, {true, "Mundo "} and {true, "X"}, and empty text gives no pieces.
        if (pieces.empty() || (wordStart && IsUpperLetter(c)))
            pieces.push_back({wordStart && IsUpperLetter(c), {}});
        pieces.back().text += static_cast<char>(c);
    }
    return pieces;
}

std::string SymbolSaid(char32_t cp) {
    const bool blank = (cp >= 0x2000 && cp <= 0x200B) || cp == 0x202F || cp == 0x205F ||
                       cp == 0x3000 || cp == 0x2028 || cp == 0x2029;
    if (blank) return " ";
    const bool invisible = (cp >= 0x200C && cp <= 0x200F) || cp == 0x2060 || cp == 0xFEFF ||
                           (cp >= 0xFE00 && cp <= 0xFE0F) || (cp >= 0x202A && cp <= 0x202E);
    if (invisible) return {};
    char code[16];
    // The code has at least four upper-case hex digits: 0x2192 gives "2192" and 0x1F600 gives
    // "1F600". The buffer holds any 32-bit value.
    std::snprintf(code, sizeof code, "%04X", static_cast<unsigned>(cp));
    return std::string(" ") + kSymbolWord + " " + code + " ";
}

std::string SpokenText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    for (std::size_t at = 0; at < utf8.size();) {
        // A run of ASCII is the same in both: taken at once.
        std::size_t plain = at;
        while (plain < utf8.size() && static_cast<unsigned char>(utf8[plain]) < 0x80) ++plain;
        out.append(utf8.substr(at, plain - at));
        at = plain;
        if (at == utf8.size()) break;
        char32_t cp = 0;
        unsigned char byte = 0;
        if (!plat::NextUtf8CodePoint(utf8, at, cp)) continue;  // malformed: nothing to say
        // A code point that has a byte in the code page takes that byte; any other goes to
        // SymbolSaid.
        if (plat::CodePointToCp1252(cp, byte)) {
            out += static_cast<char>(byte);
        } else {
            out += SymbolSaid(cp);
        }
    }
    return out;
}

std::string KeySaid(std::string_view key) {
    std::string said;
    // Modifiers come first, joined to the key by "_" ("control_alt_delete"); "_" alone and
    // "underscore" are the key of that sign.
    std::size_t from = 0;
    // Parts are cut at each "_", but a "_" at the start of a part belongs to that part. So
    // "shift__" gives the parts "shift" and "_", said as "shift" and then the sign's name.
    while (from < key.size()) {
        std::size_t end = key.find('_', from);
        if (end == from) end = key.find('_', from + 1);
        if (end == std::string_view::npos) end = key.size();
        if (!said.empty()) said += ' ';
        said += OneKeySaid(key.substr(from, end - from));
        from = end + 1;
    }
    return said;
}

}  // namespace spd
