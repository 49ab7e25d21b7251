// Module uttsPortug.
#include "tts/transcribe.h"

#include "text/ansi_text.h"
#include "text/char_classes.h"
#include "tts/exceptions.h"
#include "tts/letter_rules.h"
#include "tts/stress.h"

namespace tts {
namespace {

unsigned char AsciiUpper(unsigned char c) {
    return c >= 'a' && c <= 'z' ? static_cast<unsigned char>(c - 32) : c;
}

bool IsVowel(unsigned char c) {
    return ptbr::kVowels.Has(c);
}
bool IsConsonant(unsigned char c) {
    return ptbr::kConsonants.Has(c);
}

constexpr ptbr::CharSet kAOrO{"AOao\xC1\xC2\xD3\xD4\xE1\xE2\xF3\xF4"};
constexpr ptbr::CharSet kEOrI{"EIei\xC9\xCD\xE9\xED"};
constexpr ptbr::CharSet kLOrR{"LRlr"};
constexpr ptbr::CharSet kLMNRZ{"LMNRZlmnrz"};
constexpr ptbr::CharSet kNRS{"NRSnrs"};
constexpr ptbr::CharSet kVowelPhonemeStart{"aeiouwy"};

bool IsAOrO(unsigned char c) {
    return kAOrO.Has(c);
}
bool IsEOrI(unsigned char c) {
    return kEOrI.Has(c);
}
bool IsLOrR(unsigned char c) {
    return kLOrR.Has(c);
}
bool IsLMNRZ(unsigned char c) {
    return kLMNRZ.Has(c);
}
bool IsNRS(unsigned char c) {
    return kNRS.Has(c);
}

bool IsPunctuation(unsigned char c) {
    return ptbr::kPunctuation.Has(c);
}

// The word seen by the rules: 1-based positions over a text already upper-cased (ASCII), and
// the position of its stressed vowel (0 when it has none).
struct RuleWord {
    std::string_view text;
    std::size_t stress = 0;
    std::size_t size() const { return text.size(); }
    unsigned char at(std::size_t k) const { return static_cast<unsigned char>(text[k - 1]); }
    bool inside(std::size_t k) const { return k >= 1 && k <= text.size(); }
};

std::string AsciiUpperCase(std::string_view word) {
    std::string upper(word);
    for (char& c : upper) c = static_cast<char>(AsciiUpper(static_cast<unsigned char>(c)));
    return upper;
}

// The rule comes from the chain of the letter at pos: its first letter matches already.
bool CentreMatches(const RuleWord& w, std::size_t pos, const std::string& centre) {
    if (pos + centre.size() - 1 > w.size()) return false;
    for (std::size_t i = 1; i < centre.size(); ++i)
        if (w.at(pos + i) != static_cast<unsigned char>(centre[i])) return false;
    return true;
}

bool LeftMatches(const RuleWord& w, std::size_t pos, const std::string& left) {
    std::size_t k = pos - 1;  // 0: before the word
    for (std::size_t i = left.size(); i-- > 0;) {
        unsigned char p = static_cast<unsigned char>(left[i]);
        // "'": the rule's first letter is the stressed one. An ending that opens a vowel
        // opens it only where the stress falls, not after a written accent that takes it.
        if (p == '\'') {
            if (pos != w.stress) return false;
            continue;
        }
        if (p == '%') {
            if (k != 0) return false;
            continue;
        }
        if (p == '_') {
            if (k == 0) continue;
            if (!IsVowel(w.at(k))) return false;
            --k;
            continue;
        }
        if (k == 0) return false;
        unsigned char c = w.at(k);
        bool ok = p == '#' ? IsVowel(c) : p == ']' ? IsAOrO(c) : p == '|' ? IsNRS(c) : c == p;
        if (!ok) return false;
        --k;
    }
    return true;
}

bool RightMatches(const RuleWord& w, std::size_t pos, const LetterRule& rule) {
    std::size_t k = pos + rule.centre.size();
    for (unsigned char p : rule.right) {
        bool in = w.inside(k);
        unsigned char c = in ? w.at(k) : 0;
        switch (p) {
            case '%':
                if (in) return false;
                break;
            case '*':  // a consonant other than L and R, not consumed
                if (!in || !IsConsonant(c) || IsLOrR(c)) return false;
                break;
            case '[':  // end of word or a consonant other than H, not consumed
                if (in && (!IsConsonant(c) || c == 'H')) return false;
                break;
            case '\\':  // an optional S
                if (in && c == 'S') ++k;
                break;
            default: {
                bool ok = p == '#'   ? IsVowel(c)
                          : p == '&' ? IsLMNRZ(c)
                          : p == '+' ? IsEOrI(c)
                                     : c == p;
                if (!in || !ok) return false;
                ++k;
            }
        }
    }
    return true;
}

const LetterRule* FindRule(const RuleWord& w, std::size_t pos) {
    const RuleChain* chain = RuleChainOf(w.at(pos));
    if (chain == nullptr) return nullptr;
    for (const LetterRule& rule : *chain)
        if (CentreMatches(w, pos, rule.centre) && LeftMatches(w, pos, rule.left) &&
            RightMatches(w, pos, rule))
            return &rule;
    return nullptr;
}

bool StartsWithVowelPhoneme(std::string_view phoneme) {
    if (!phoneme.empty() && static_cast<unsigned char>(phoneme[0]) == kSyllableMark)
        phoneme.remove_prefix(1);
    return !phoneme.empty() && kVowelPhonemeStart.Has(static_cast<unsigned char>(phoneme[0]));
}

}  // namespace

bool IsHeaderLine(std::string_view line) {
    return line.size() >= 5 && line[0] == ';' && line[4] == '|';
}

namespace {

// One rule of TranscribeWord at `pos`: its output goes to `out`, the stress mark and a phoneme
// still open stay in `pending`. False once the word is done, its last line written.
bool WordStep(const RuleWord& w, std::size_t& pos, std::size_t& stress, std::string& pending,
              TextLines& out) {
    if (pos > w.size()) {
        out.push_back(std::move(pending));
        pending.clear();
        return false;
    }
    const LetterRule* rule = FindRule(w, pos);
    if (rule == nullptr) {
        ++pos;  // a letter no rule knows is dropped
        return true;
    }
    std::string_view output = std::string_view(rule->output).substr(0, kRuleOutputUsed);
    for (char c : output) {
        if (stress >= 1 && pos >= stress) {
            pending += '>';
            stress = 0;
        }
        if (c == '&') {
            out.push_back(std::move(pending));
            pending.clear();
        } else {
            pending += c;
        }
    }
    // A silent letter writes nothing and leaves the stress mark to the next output.
    if (!output.empty()) {
        out.push_back(std::move(pending));
        pending.clear();
    }
    pos += rule->centre.size();
    return true;
}

}  // namespace

void TranscribeWord(std::string_view word, std::size_t stressPosition, TextLines& out) {
    std::string upper = AsciiUpperCase(word);
    RuleWord w{upper, stressPosition};
    std::string pending;
    std::size_t pos = 1;
    while (WordStep(w, pos, stressPosition, pending, out)) {
    }
}

void PunctuationPause(char c, TextLines& out) {
    if (c != ' ' && IsPunctuation(static_cast<unsigned char>(c)))
        out.push_back(std::string("_") + c);
}

void LiaisonAt(TextLines& lines, std::size_t header) {
    if (header < 2 || header + 1 >= lines.size()) return;
    // The line before the header closes the previous word; the one before it is its last
    // phoneme.
    if (!StartsWithVowelPhoneme(lines[header + 1])) return;
    std::string& last = lines[header - 2];
    if (last == "r2")
        last = "r";
    else if (last == "s2")
        last = "z";
}

void FixLiaison(TextLines& lines) {
    for (std::size_t i = 3; i + 1 < lines.size(); ++i) {
        if (!IsHeaderLine(lines[i])) continue;
        LiaisonAt(lines, i);
        ++i;
    }
}

TokenTranscription::TokenTranscription(const std::string& patternLine, TextLines& out) {
    out.push_back(";" + patternLine);
    std::string word =
        patternLine.size() > 4 ? ptbr::AnsiUpperCase(std::string_view(patternLine).substr(4)) : "";
    if (word.empty()) {
        out.push_back("__");  // phrase boundary
        out.emplace_back();
    } else if (IsPunctuation(static_cast<unsigned char>(word[0]))) {
        PunctuationPause(word[0], out);
    } else {
        ApplyExceptions(word);
        stress_ = IsUnstressedWord(word) ? 0 : FindStressPosition(word);
        wordStress_ = stress_;
        word_ = std::move(word);
        inWord_ = true;
    }
}

bool TokenTranscription::Next(TextLines& out, std::size_t lines) {
    RuleWord w{word_, wordStress_};  // in ANSI upper case, so in ASCII upper case too
    for (std::size_t made = out.size(); inWord_ && out.size() - made < lines;)
        inWord_ = WordStep(w, pos_, stress_, pending_, out);
    return inWord_;
}

void TranscribeToken(const std::string& patternLine, TextLines& out) {
    TokenTranscription token(patternLine, out);
    while (token.Next(out, static_cast<std::size_t>(-1))) {
    }
}

TextLines TranscribeTokens(const TextLines& patterns) {
    TextLines out;
    out.reserve(patterns.size() * 6 + 1);
    for (const std::string& line : patterns) TranscribeToken(line, out);
    out.push_back("__");
    FixLiaison(out);
    return out;
}

}  // namespace tts
