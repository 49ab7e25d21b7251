// From text to phoneme string: transliteration, words, exceptions, stress and the sound rules.
#include "tradutor/rules.h"

#include <algorithm>
#include <string>
#include <string_view>

#include "tradutor/rules_tables.h"

namespace {

// The character a word takes when its code has no replacement: it is spelled as a letter sound
// group of its own.
constexpr char kNoLetter = '\x01';

// Only the ASCII letters count as rule letters; bytes of 128 and above have already been replaced
// by TransliterateText, so they never reach here as letters.
bool IsRuleLetter(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}
// The vowel set is the five ASCII vowels in either case; y is not one of them, and NextToLetter
// only turns a y beside a letter into i.
bool IsRuleVowel(unsigned char c) {
    switch (c) {
        case 'A':
        case 'E':
        case 'I':
        case 'O':
        case 'U':
        case 'a':
        case 'e':
        case 'i':
        case 'o':
        case 'u':
            return true;
        default:
            return false;
    }
}
bool IsRuleConsonant(unsigned char c) {
    return IsRuleLetter(c) && !IsRuleVowel(c);
}
// These are the mark characters that kHighCodes writes after a base letter; NextWord keeps them
// inside a word, and the context matchers step over them.
bool IsAccentMark(unsigned char c) {
    return c == '\'' || c == '`' || c == '^' || c == '~' || c == '"';
}
bool IsWordChar(unsigned char c) {
    return IsRuleLetter(c) || IsAccentMark(c);
}
// Break characters count as spellable in IsSpelledWord, so a lone punctuation word is spelled
// rather than sent through the sound rules.
bool IsBreakChar(unsigned char c) {
    return c == ' ' || c == '!' || c == ',' || c == '.' || c == ':' || c == ';' || c == '?';
}
bool IsGQ(unsigned char c) {
    return c == 'g' || c == 'q';
}
bool IsAO(unsigned char c) {
    return c == 'A' || c == 'O' || c == 'a' || c == 'o';
}
bool IsEI(unsigned char c) {
    return c == 'E' || c == 'I' || c == 'e' || c == 'i';
}
bool IsVowelOrMark(unsigned char c) {
    return IsRuleVowel(c) || IsAccentMark(c);
}
bool IsLMNRZ(unsigned char c) {
    return c == 'l' || c == 'm' || c == 'n' || c == 'r' || c == 'z';
}
// The conversion is ASCII only; every other byte, including the marks and kNoLetter, comes back
// unchanged.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char Lower(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Replacements of the codes 128 to 255 (Windows-1252, with 128 to 165 also covering the DOS
// code page 850 letters). A mark character follows an accented base letter.
// clang-format off
constexpr const char* kHighCodes[128] = {
    "ss",   "u\"",  "e'",   "a^",   "a~",   "a`",   "a'",   "ss",    // 80
    "e^",   "e\"",  "e`",   "i\"",  "i^",   "i`",   "a~",   "a'",    // 88
    "e'",   "ae",   "-",    "o^",   "o~",   "o`",   "u^",   "u`",    // 90
    "y-",   "o~",   "u\"",  "",     "",     "",     "",     "",      // 98
    "a'",   "i'",   "o'",   "u'",   "nh",   "nh",   "",     "\xA7",  // A0
    "?",    "",     "",     "\xAA", "",     "!",    "\"",   "\"",    // A8
    "",     "",     "",     "",     "",     "",     "",     "",      // B0
    "",     "",     "",     "\xBA", "",     "",     "",     "?",     // B8
    "a`",   "a'",   "a^",   "a~",   "a~",   "a",    "ae",   "ss",    // C0
    "e`",   "e'",   "e^",   "e\"",  "i`",   "i'",   "i^",   "i\"",   // C8
    "",     "nh",   "o`",   "o'",   "o^",   "o~",   "o`",   "x",     // D0
    "0",    "u`",   "u'",   "u^",   "u",    "",     "",     "",      // D8
    "a`",   "a'",   "a^",   "a~",   "a~",   "a",    "ae",   "ss",    // E0
    "e`",   "e'",   "e^",   "e\"",  "i`",   "i'",   "i^",   "i\"",   // E8
    "",     "nh",   "o`",   "o'",   "o^",   "o~",   "o`",   "x",     // F0
    "0",    "u`",   "u'",   "u^",   "u",    "",     "",     "",      // F8
};
// clang-format on

bool NextToLetter(const std::string& text, std::size_t i) {
    // This reads the working copy, so a w or y that was already rewritten still counts as a
    // letter. A byte of 128 or above does not count, because only its output is replaced and the
    // copy keeps the raw byte.
    return (i > 0 && IsRuleLetter(text[i - 1])) ||
           (i + 1 < text.size() && IsRuleLetter(text[i + 1]));
}

// A word letter by 1-based position; positions outside the word hold no character.
struct WordView {
    // The view does not own the word, so the RuleWord letters must outlive it.
    std::string_view w;
    int length() const { return static_cast<int>(w.size()); }
    // Out-of-range positions return '\0', which fails every letter and vowel test. This lets the
    // matchers probe past either end without a bounds check.
    char at(int k) const { return (k >= 1 && k <= length()) ? w[k - 1] : '\0'; }
};

// The pattern is read from its last symbol backwards, with cursor starting on the letter just left
// of the centre and moving left. Position 0 means the start of the word.
bool MatchLeftContext(std::string_view pattern, const WordView& word, int cursor) {
    for (int j = static_cast<int>(pattern.size()) - 1; j >= 0; --j) {
        const char symbol = pattern[j];
        const char c = word.at(cursor);
        switch (symbol) {
            case '#':
                // '#' needs at least one vowel or mark and then takes the whole run of them.
                if (cursor < 1 || !IsVowelOrMark(c)) return false;
                while (cursor >= 1 && IsVowelOrMark(word.at(cursor))) --cursor;
                break;
            case '%':
                // '%' matches only at the start of the word and consumes nothing.
                if (cursor != 0) return false;
                break;
            case ']':
                if (cursor < 1) return false;
                if (IsAO(c)) {
                    cursor -= 1;
                } else if (IsAccentMark(c) && IsAO(word.at(cursor - 1))) {
                    cursor -= 2;
                } else {
                    return false;
                }
                break;
            case '_':
                // '_' is optional at the start of the word. Elsewhere it must take one vowel,
                // together with its mark if it has one.
                if (cursor == 0) break;
                if (IsRuleVowel(c)) {
                    cursor -= 1;
                } else if (IsAccentMark(c) && IsRuleVowel(word.at(cursor - 1))) {
                    cursor -= 2;
                } else {
                    return false;
                }
                break;
            case '|':
                if (cursor < 1 || (c != 'n' && c != 'r' && c != 's')) return false;
                cursor -= 1;
                break;
            default:
                // Literal pattern symbols are upper case and are compared with the upper-cased
                // letter, so a stressed vowel matches as well as its plain form.
                if (cursor < 1 || Upper(c) != symbol) return false;
                cursor -= 1;
                break;
        }
    }
    return true;
}

// The pattern is read left to right from the first letter after the centre. end is the position
// just past the last letter.
bool MatchRightContext(std::string_view pattern, const WordView& word, int cursor) {
    const int end = word.length() + 1;
    for (const char symbol : pattern) {
        const char c = word.at(cursor);
        switch (symbol) {
            case '#':
                if (cursor >= end || !IsVowelOrMark(c)) return false;
                while (cursor < end && IsVowelOrMark(word.at(cursor))) ++cursor;
                break;
            case '%':
                if (cursor != end) return false;
                break;
            case '&':
                if (cursor >= end || !IsLMNRZ(c)) return false;
                ++cursor;
                break;
            case '*':
                // '*' only looks at the letter: it needs a consonant other than r or l and does
                // not consume it.
                if (cursor >= end || !IsRuleConsonant(c) || c == 'r' || c == 'l') return false;
                break;
            case '+':
                if (cursor >= end || !IsEI(c)) return false;
                ++cursor;
                if (IsAccentMark(word.at(cursor))) ++cursor;
                break;
            case '[':
                // '[' accepts the end of the word, or a consonant other than h, without consuming
                // anything.
                if (cursor != end && (!IsRuleConsonant(c) || c == 'h')) return false;
                break;
            case '\\':
                // '\\' takes an optional s and never fails.
                if (c == 's') ++cursor;
                break;
            default:
                if (cursor >= end || Upper(c) != symbol) return false;
                ++cursor;
                break;
        }
    }
    return true;
}

bool MatchCentre(std::string_view centre, const WordView& word, int position) {
    // The length check comes first, so a centre that would run past the end of the word is
    // rejected before any letter comparison.
    if (position + static_cast<int>(centre.size()) - 1 > word.length()) return false;
    for (std::size_t i = 0; i < centre.size(); ++i) {
        if (centre[i] != Upper(word.at(position + static_cast<int>(i)))) return false;
    }
    return true;
}

// This returns the first rule, in list order, whose centre and both contexts match at position. It
// returns null when the letter has no list or no rule fits, and the caller then spells that
// letter.
const SoundRule* FindSoundRule(const WordView& word, int position) {
    const unsigned letter = static_cast<unsigned char>(Upper(word.at(position)));
    if (letter < kFirstRuleChar || letter >= kFirstRuleChar + kRuleListCount) return nullptr;
    for (const SoundRule& rule : RuleTables().lists[letter - kFirstRuleChar]) {
        const int after = position + static_cast<int>(rule.centre.size());
        // rightLead is the first letter of the right context when it is upper case. Checking it
        // first rejects most rules with a single comparison before the full matchers run.
        if (rule.rightLead != 0 && Upper(word.at(after)) != rule.rightLead) continue;
        if (!MatchCentre(rule.centre, word, position)) continue;
        if (!MatchLeftContext(rule.leftContext, word, position - 1)) continue;
        if (MatchRightContext(rule.rightContext, word, after)) return &rule;
    }
    return nullptr;
}

// The binary search only works because ReadWordExceptions sorts the table by Word with the same
// operator <. Only an exact match of the whole word is returned.
const palavra_alias* FindWordException(const std::string& word) {
    const auto& table = RuleTables().exceptions;
    auto it =
        std::lower_bound(table.begin(), table.end(), word,
                         [](const palavra_alias& e, const std::string& w) { return e.Word < w; });
    return (it != table.end() && it->Word == word) ? &*it : nullptr;
}

}  // namespace

std::string TransliterateText(const std::string& input) {
    // w and y are rewritten in the copy, so the next character's NextToLetter test sees the
    // rewritten letter.
    std::string text = input;  // the w and y replacements are seen by the letters after them
    std::string out;
    out.reserve(text.size() + 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c == 'W' || c == 'w') && NextToLetter(text, i)) {
            text[i] = 'u';
        } else if ((c == 'Y' || c == 'y') && NextToLetter(text, i)) {
            text[i] = 'i';
        } else if (c == '\'' && i > 0 && Upper(text[i - 1]) == 'D') {
            // The apostrophe is dropped without output, so the d and the letters after it reach
            // NextWord as a single word.
            continue;  // d'água is one word
        }
        const char* replacement;
        if (c < 32) {
            // Control codes get an empty replacement. Like high codes with an empty table entry,
            // they become a space-separated kNoLetter word, which IsSpelledWord then spells.
            replacement = "";
        } else if (c >= 128) {
            replacement = kHighCodes[c - 128];
        } else {
            // text[i] is pushed rather than c, so a w or y rewritten above is output as u or i.
            out.push_back(text[i]);
            continue;
        }
        if (*replacement == '\0') {
            out += ' ';
            out += kNoLetter;
            out += ' ';
        } else {
            out += replacement;
        }
    }
    return out;
}

bool NextWord(const std::string& text, std::size_t& cursor, RuleWord& word) {
    while (cursor < text.size() && text[cursor] == ' ') ++cursor;
    if (cursor >= text.size()) return false;
    // The word is reset here so that no count or accent flag carries over from the previous word.
    word = RuleWord{};
    if (!IsRuleLetter(static_cast<unsigned char>(text[cursor]))) {
        word.letters.push_back(text[cursor++]);
        return true;
    }
    // A run longer than kMaxRuleWordLength stops at the limit. The rest of the run is then read as
    // the next word.
    while (cursor < text.size() && word.letters.size() < kMaxRuleWordLength &&
           IsWordChar(static_cast<unsigned char>(text[cursor]))) {
        const char c = Lower(text[cursor++]);
        if (IsRuleVowel(static_cast<unsigned char>(c))) ++word.vowelCount;
        // The '"' mark does not set accented, so a word carrying only that mark still goes through
        // MarkStress.
        if (!word.letters.empty() && c != '"' && IsAccentMark(static_cast<unsigned char>(c))) {
            word.accented = true;
        }
        word.letters.push_back(c);
    }
    return true;
}

namespace {

// A respelling that writes its stress (an upper-case vowel, or an acute or circumflex mark after
// a vowel: ma'ster, po^ster) is said as written: the stress search would add a second stress on
// the last syllable of a word in -r, -l or -on.
bool AliasWritesStress(const std::string& alias) {
    // Both tests look at the alias text alone; the stripped s or m ending is not examined.
    for (std::size_t i = 0; i < alias.size(); ++i) {
        const auto c = static_cast<unsigned char>(alias[i]);
        if (c >= 'A' && c <= 'Z' && IsRuleVowel(c)) return true;
        if ((c == '\'' || c == '^') && i > 0 &&
            IsRuleVowel(static_cast<unsigned char>(alias[i - 1])))
            return true;
    }
    return false;
}

}  // namespace

// The whole word is looked up first. After each miss, one final s or m is moved to the ending:
// "foos" tries "foos" and then "foo", re-attaching "s" to the alias. The search stops at the first
// final letter that is neither s nor m.
void ApplyWordException(RuleWord& word) {
    if (RuleTables().exceptions.empty()) return;
    std::string stem = word.letters;
    std::string ending;
    while (!stem.empty()) {
        if (const palavra_alias* entry = FindWordException(stem)) {
            word.letters = entry->Alias + ending;
            word.accented = word.accented || AliasWritesStress(entry->Alias);
            // An alias plus its ending may exceed the word buffer, so the result is cut to the
            // same limit NextWord uses.
            if (word.letters.size() > kMaxRuleWordLength) word.letters.resize(kMaxRuleWordLength);
            return;
        }
        const char last = stem.back();
        if (last != 's' && last != 'm') return;
        ending.insert(ending.begin(), last);
        stem.pop_back();
    }
}

// A word with a written accent, or with no vowel, is left as it is. A one-vowel word is also left
// unmarked unless it ends in l.
void MarkStress(RuleWord& word) {
    if (word.accented || word.vowelCount == 0) return;
    const WordView w{word.letters};
    const int length = w.length();
    if (word.vowelCount == 1 && w.at(length) != 'l') return;

    enum class State { Start, AfterConsonant, AfterM, AfterIU, AfterS, AfterAEO, HiatusIU };
    State state = State::Start;
    auto isAEO = [](char c) { return c == 'a' || c == 'e' || c == 'o'; };
    auto isIU = [](char c) { return c == 'i' || c == 'u'; };
    auto consonant = [](char c) { return IsRuleConsonant(static_cast<unsigned char>(c)); };
    // The scan runs from the last letter backwards and uppercases one vowel. "casa" goes a to
    // AfterAEO, skips s, and marks the a at 2 to give "cAsa". "falar" goes r to AfterConsonant and
    // marks the a at 4.
    for (int k = length; k >= 1; --k) {
        const char c = w.at(k);
        int mark = 0;
        switch (state) {
            case State::Start:
                if (isAEO(c))
                    state = State::AfterAEO;
                else if (isIU(c))
                    state = State::AfterIU;
                else if (c == 'l' || c == 'n' || c == 'r' || c == 'x' || c == 'z')
                    state = State::AfterConsonant;
                else if (c == 'm')
                    state = State::AfterM;
                else if (c == 's')
                    state = State::AfterS;
                break;
            case State::AfterConsonant:
                // After a final l, n, r, x or z, the nearest vowel takes the stress.
                if (IsRuleVowel(static_cast<unsigned char>(c))) mark = k;
                break;
            case State::AfterM:
                // A final m before a or e behaves like a final a or e ("homem" gives "hOmem"). A
                // final om takes the stress on the o ("batom" gives "batOm").
                if (c == 'a' || c == 'e')
                    state = State::AfterAEO;
                else if (isIU(c))
                    state = State::AfterIU;
                else if (c == 'o')
                    mark = k;
                break;
            case State::AfterIU:
                // With a final i or u, a consonant before it puts the stress on the i or u itself
                // at k+1 ("tupi" gives "tupI"). Otherwise the letter at k is marked.
                if (consonant(c) || (w.at(k - 1) == 'u' && IsGQ(w.at(k - 2))))
                    mark = k + 1;
                else
                    mark = k;
                break;
            case State::AfterS:
                if (isAEO(c))
                    state = State::AfterAEO;
                else if (isIU(c))
                    state = State::AfterIU;
                break;
            case State::AfterAEO:
                // In AfterAEO, consonants are skipped. The next a, e or o is marked, while an i or
                // u first needs the HiatusIU check.
                if (isAEO(c))
                    mark = k;
                else if (isIU(c))
                    state = State::HiatusIU;
                break;
            case State::HiatusIU: {
                const char c2 = w.at(k + 2);
                const char c3 = w.at(k + 3);
                // closedSyllable reads the two letters at k+2 and k+3. It is true when the first
                // is l, m, n, r or z and the pair is nh, rr, or ends in a consonant other than h.
                const bool closedSyllable =
                    IsLMNRZ(c2) && ((c2 == 'n' && c3 == 'h') || (c2 == 'r' && c3 == 'r') ||
                                    (consonant(c3) && c3 != 'h'));
                if (consonant(c) || (c == 'u' && IsGQ(w.at(k - 1))) || closedSyllable) {
                    // The letter after the i or u takes the stress ("rio": r is a consonant, so
                    // the i at 2 becomes "rIo").
                    mark = k + 1;
                } else {
                    mark = k;
                }
                break;
            }
        }
        if (mark != 0) {
            // mark is 1-based, like WordView, so one is taken off to index letters.
            char& letter = word.letters[mark - 1];
            letter = Upper(letter);
            return;
        }
    }
    // An i or u that begins the word before the last syllable's vowel is a syllable of its own,
    // as after a consonant: without this, uma, isso, ultra would be said with no stress at all.
    if (state == State::HiatusIU) word.letters[0] = Upper(word.letters[0]);
}

bool IsSpelledWord(const RuleWord& word) {
    // A word starting with kNoLetter is always spelled. An empty word, which an empty alias can
    // leave, also passes all_of and writes nothing.
    if (!word.letters.empty() && word.letters[0] == kNoLetter) return true;
    return std::all_of(word.letters.begin(), word.letters.end(), [](char c) {
        const auto u = static_cast<unsigned char>(c);
        return IsRuleConsonant(u) || IsBreakChar(u);
    });
}

void SpellWord(const RuleWord& word, std::string& out) {
    for (const char c : word.letters) {
        // Each character becomes its own bracket group, written exactly as stored in the word.
        out += "[ /_";
        out += c;
        out += ']';
    }
}

// One bracket group is written per word, with a '/' between the outputs of consecutive steps. A
// word "ab" that no rule matches gives "[ /_A/ /_B]".
void ApplySoundRules(const RuleWord& word, std::string& out) {
    const WordView w{word.letters};
    out += '[';
    int position = 1;
    std::string emit;
    while (position <= w.length()) {
        const SoundRule* rule = FindSoundRule(w, position);
        if (rule) {
            emit = rule->output;
        } else {
            emit = " /_";
            emit += Upper(w.at(position));
        }
        const char letter = w.at(position);
        // Stress moves to the output only when the first letter of the step is an upper-case
        // vowel. The first vowel of the emitted text is then uppercased.
        if (letter >= 'A' && letter <= 'Z' && IsRuleVowel(static_cast<unsigned char>(letter))) {
            auto vowel = std::find_if(emit.begin(), emit.end(), [](char c) {
                return IsRuleVowel(static_cast<unsigned char>(c));
            });
            if (vowel != emit.end()) *vowel = Upper(*vowel);
        }
        out += emit;
        // Rules with an empty centre are never loaded, so a matched rule always moves on.
        position += rule ? std::max<int>(1, static_cast<int>(rule->centre.size())) : 1;
        // The separator is written only when another step follows, so no '/' comes just before
        // ']'.
        if (position <= w.length()) out += '/';
    }
    out += ']';
}

std::string TextToPhonemes(const std::string& text) {
    const std::string transliterated = TransliterateText(text);
    std::string phonemes;
    std::size_t cursor = 0;
    RuleWord word;
    while (NextWord(transliterated, cursor, word)) {
        // Exceptions run before MarkStress, because an alias with written stress sets accented and
        // MarkStress then leaves the word alone.
        ApplyWordException(word);
        MarkStress(word);
        if (IsSpelledWord(word)) {
            SpellWord(word, phonemes);
        } else {
            ApplySoundRules(word, phonemes);
        }
    }
    return phonemes;
}
