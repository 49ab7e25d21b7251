// Module uttsProsodia: tokens, pitch patterns, durations and pitch points.
#include "tts/prosody.h"

#include <charconv>
#include <cmath>
#include <cstdint>

#include "text/ansi_text.h"
#include "text/char_classes.h"

namespace tts {
namespace {

// The boundary line's key code, "--", is what KeyCodeOf reads from it, so pattern rules can name a
// phrase edge like any word class.
const char* const kPhraseBoundary = "[--]";
// Tempo in percent for the stressed syllable: a base of 80 ms gives 80 x 145 / 100 = 116 ms at
// factor 1.
constexpr int kStressTempo = 145;
constexpr unsigned char kStressMark = '>';

// The key code of a token line: its characters 2 and 3.
std::string_view KeyCodeOf(std::string_view line) {
    // "[XX]casa" gives "XX" and "[--]" gives "--"; an empty neighbour line gives an empty code,
    // which only a rule with an empty key matches.
    return line.size() >= 3 ? line.substr(1, 2) : std::string_view();
}

bool RuleMatches(const TProsodia& rule, std::string_view prev, std::string_view cur,
                 std::string_view next) {
    // Each of the three keys is either a wildcard (empty) or must equal the code exactly;
    // PatternChooser takes the first rule in file order that matches.
    return (rule.PrevKey.empty() || rule.PrevKey == prev) &&
           (rule.CurKey.empty() || rule.CurKey == cur) &&
           (rule.NextKey.empty() || rule.NextKey == next);
}

// base x tempo x factor, truncated, then divided by 100. Factors from the voice settings are
// never negative; anything odd (negative, not a number, huge) is held to a sane range.
std::int64_t Scale(std::int64_t base, double percent, double factor) {
    double value = static_cast<double>(base) * percent * factor;
    // Also catches NaN, since every comparison with NaN is false.
    if (!(value > 0)) return 0;
    if (value > 1e15) value = 1e15;
    // Truncation comes before the division: base 100, percent 100, factor 1.3 gives 13000, which
    // becomes 130.
    return static_cast<std::int64_t>(value) / 100;
}

// Base duration of a pause line: "_" alone is 100 ms, "_ 250" says its own, "__" "_," ... are
// looked up.
int PauseBase(const std::string& line) {
    if (line.size() == 1) return kUnknownDuration;
    // Lines such as "__" or "_," are looked up whole, so the duration table may give each pause
    // mark its own length.
    if (line[1] != ' ') return LookupDuration(line);
    int base = kUnknownDuration;
    // "_ 250" gives 250; an unparsable number falls back to 100 ms.
    if (!ptbr::ParseInteger(ptbr::Trim(std::string_view(line).substr(2)), base))
        return kUnknownDuration;
    return base;
}

void AppendNumber(std::string& text, std::int64_t value) {
    char digits[24];
    // An int64 needs at most 20 characters with its sign, so the buffer always holds the digits.
    text.append(digits, std::to_chars(digits, digits + sizeof digits, value).ptr);
}

// Long words are said faster before their stress.
int ShortenedForLength(int base, std::size_t wordLength) {
    // wordLength is the size of the shortened header line: base 90 becomes 72 above 13, or 81
    // above 9.
    if (wordLength > 13) return base * 80 / 100;
    if (wordLength > 9) return base * 90 / 100;
    return base;
}

}  // namespace

std::string NextToken(std::string_view text, std::size_t& pos, bool& punctuation) {
    punctuation = false;
    while (pos < text.size() && text[pos] == ' ') ++pos;
    if (pos >= text.size()) return {};
    // Two or more points in a row become the single code ".-"; a lone "." falls to the next case
    // and becomes "..".
    if (text[pos] == '.' && pos + 1 < text.size() && text[pos + 1] == '.') {
        while (pos < text.size() && text[pos] == '.') ++pos;
        punctuation = true;
        return ".-";
    }
    if (!ptbr::kWordLetters.Has(static_cast<unsigned char>(text[pos]))) {
        punctuation = true;
        // The mark doubled is its own key code: "," gives ",,".
        return std::string(2, text[pos++]);
    }
    std::size_t start = pos;
    while (pos < text.size() && ptbr::kWordLetters.Has(static_cast<unsigned char>(text[pos])))
        ++pos;
    return std::string(text.substr(start, pos - start));
}

TokenReader::TokenReader(std::string_view text) : text_(text) {}

bool TokenReader::Next(std::string& line) {
    // The boundary takes a call of its own without moving pos, so it comes before the first token
    // and before whatever follows a sentence end.
    if (!started_ || boundaryDue_) {
        started_ = true;
        boundaryDue_ = false;
        line = kPhraseBoundary;
        return true;
    }
    bool punctuation = false;
    std::string token = NextToken(text_, pos_, punctuation);
    if (token.empty()) return false;
    std::string code;
    if (punctuation) {
        code = token;
        // The code keeps the doubled mark while the token is cut to one character: ",," becomes
        // "[,,],".
        token.resize(1);
    } else {
        code = FindKeyCode(token);
        // Words missing from the key table still get a two-character code, so every token line has
        // the same "[cc]" shape that KeyCodeOf and Line rely on.
        if (code.empty()) code = "XX";
    }
    line = "[" + code + "]" + token;
    // ".-" starts with '.', so an ellipsis also ends the phrase.
    boundaryDue_ = token[0] == '!' || token[0] == '.' || token[0] == '?';
    return true;
}

TextLines Tokenise(std::string_view text) {
    TextLines tokens;
    TokenReader reader(text);
    for (std::string line; reader.Next(line);) tokens.push_back(std::move(line));
    return tokens;
}

std::string FindKeyCode(std::string_view word) {
    const std::vector<TChave>& keys = ProsodyModule().keys;
    std::string upper = ptbr::AnsiUpperCase(word);
    // Binary search: the keys must be sorted by byte order of their upper-case Keyword, as
    // LoadProsody leaves them; an empty table gives high = -1 and returns empty.
    std::ptrdiff_t low = 0;
    std::ptrdiff_t high = static_cast<std::ptrdiff_t>(keys.size()) - 1;
    while (low <= high) {
        std::ptrdiff_t middle = (low + high) / 2;
        int order = keys[static_cast<std::size_t>(middle)].Keyword.compare(upper);
        if (order == 0) return keys[static_cast<std::size_t>(middle)].Code;
        if (order < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
        }
    }
    return {};
}

std::string PatternChooser::Line(std::string_view prevLine, std::string_view curLine,
                                 std::string_view nextLine) {
    std::string_view prev = KeyCodeOf(prevLine);
    std::string_view cur = KeyCodeOf(curLine);
    std::string_view next = KeyCodeOf(nextLine);
    // Used when patterns are off or no rule matches.
    std::string pattern = "555";
    if (usePatterns_) {
        for (const TProsodia& rule : ProsodyModule().patterns) {
            if (RuleMatches(rule, prev, cur, next)) {
                pattern = rule.Pattern;
                break;
            }
        }
    }
    // "?" continues at the level where the previous token ended.
    if (pattern[0] == '?') pattern[0] = previousLast_;
    previousLast_ = pattern[2];
    // The word follows the four characters "[cc]"; "[--]" gives "555|" with an empty word.
    std::string_view token = curLine.size() > 4 ? curLine.substr(4) : std::string_view();
    return pattern + "|" + std::string(token);
}

TextLines ApplyProsodyPatterns(const TextLines& tokens, bool usePatterns) {
    PatternChooser chooser(usePatterns);
    TextLines out;
    out.reserve(tokens.size());
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        std::string_view prev = i > 0 ? std::string_view(tokens[i - 1]) : std::string_view();
        std::string_view next =
            i + 1 < tokens.size() ? std::string_view(tokens[i + 1]) : std::string_view();
        out.push_back(chooser.Line(prev, tokens[i], next));
    }
    return out;
}

// Names not in the index, including those longer than two characters, get 100 ms.
int LookupDuration(std::string_view name) {
    const std::unordered_map<std::uint32_t, int>& index = ProsodyModule().durationIndex;
    auto found = index.find(DurationKey(name));
    return found != index.end() ? found->second : kUnknownDuration;
}

bool PitchPoint(ProsodyWork& work, bool lastOfWord, double pitchFactor, std::string& text) {
    char digit = 0;
    int position = 50;
    // The stress state advances even when no point is written: stress 1 gives none, and stress 3
    // gives one only on the word's last phoneme.
    if (work.stress == 0) {
        digit = work.pattern[0];
        work.stress = 1;
    } else if (work.stress == 2) {
        digit = work.pattern[1];
        position = 80;
        work.stress = 3;
    } else if (work.stress == 3 && lastOfWord) {
        digit = work.pattern[2];
    }
    if (digit < '0' || digit > '9') return false;
    const ProsodyState& state = ProsodyModule();
    int level = state.hertzLevels[static_cast<std::size_t>(digit - '0')];
    if (level == 0) return false;
    // level x pitchFactor x baseHertz / 100: level 100, factor 1 and base 230 give "50 230".
    std::int64_t pitch = Scale(level, pitchFactor, state.baseHertz);
    AppendNumber(text, position);
    text += ' ';
    AppendNumber(text, pitch);
    return true;
}

namespace {

// The inventory holds the diphone, ignoring letter case.
bool HasDiphone(std::string_view first, std::string_view second) {
    // Both halves are upper-cased, as in diphoneIndex, so "r2" and "a" look up "R2-A".
    std::string key;
    key.reserve(first.size() + second.size() + 1);
    for (char c : first) key += static_cast<char>(ptbr::AnsiUpper(static_cast<unsigned char>(c)));
    key += '-';
    for (char c : second) key += static_cast<char>(ptbr::AnsiUpper(static_cast<unsigned char>(c)));
    return ProsodyModule().diphoneIndex.count(key) != 0;
}

}  // namespace

void CheckDiphone(ProsodyWork& work, TextLines& out) {
    if (!HasDiphone(work.previous, work.current)) {
        // After "r2", a short pause is preferred when the voice has "r2-_"; otherwise "y" bridges
        // when "previous-y" exists, and a 50 ms pause is the last resort.
        if (work.previous == "r2" && HasDiphone("r2", "_")) {
            out.push_back("_ 50");
        } else if (HasDiphone(work.previous, "y")) {
            out.push_back("y 50");
        } else {
            out.push_back("_ 50");
        }
    }
    // Only phoneme and pause lines reach here; empty and header lines leave previous unchanged, so
    // diphones are checked across word breaks.
    work.previous = work.current;
}

void ProsodyLine(ProsodyWork& work, std::string line, bool lastOfWord, double pitchFactor,
                 double durationFactor, TextLines& out) {
    if (line.empty()) {
        // An empty line separates words and passes through unchanged; it resets the tempo.
        work.tempo = 100;
        work.current.clear();
        out.push_back(std::move(line));
        return;
    }
    if (IsHeaderLine(line)) {
        // Digits 1-3 of the header are the word's pattern; the new word starts at stress 0.
        work.pattern.assign(line, 1, 3);
        line.erase(1, 4);  // ";" + the word: a comment line for the synthesizer
        work.wordLength = line.size();
        work.stress = 0;
        out.push_back(std::move(line));
        return;
    }
    if (static_cast<unsigned char>(line[0]) == kStressMark) {
        work.tempo = kStressTempo;
        work.stress = 2;
        line.erase(0, 1);
        // A syllable mark after the stress mark is dropped too; a syllable mark alone returns the
        // tempo to 100 for the syllables after the stress.
        if (!line.empty() && static_cast<unsigned char>(line[0]) == kSyllableMark) line.erase(0, 1);
    } else if (static_cast<unsigned char>(line[0]) == kSyllableMark) {
        line.erase(0, 1);
        work.tempo = 100;
    }
    // A line holding only marks writes nothing and leaves previous as it was.
    if (line.empty()) return;
    int base = 0;
    std::string name;
    if (line[0] == '_') {
        base = PauseBase(line);
        name = "_";
    } else {
        base = LookupDuration(line);
        if (work.stress < 2) base = ShortenedForLength(base, work.wordLength);
        name = std::move(line);
    }
    work.current = name;
    std::string written = std::move(name);
    written += ' ';
    AppendNumber(written, Scale(base, work.tempo, durationFactor));
    std::size_t withoutPoint = written.size();
    written += ' ';
    // The trailing blank goes when there is no pitch point: "a 116 " becomes "a 116".
    if (!PitchPoint(work, lastOfWord, pitchFactor, written)) written.resize(withoutPoint);
    // The bridge line, if any, goes before the phoneme it leads into.
    CheckDiphone(work, out);
    out.push_back(std::move(written));
}

TextLines ComputeProsody(const TextLines& phonemes, double pitchFactor, double durationFactor) {
    TextLines out;
    // The extra quarter is room for bridge lines.
    out.reserve(phonemes.size() + phonemes.size() / 4);
    ProsodyWork work;
    for (std::size_t i = 0; i < phonemes.size(); ++i) {
        bool lastOfWord = i + 1 == phonemes.size() || phonemes[i + 1].empty();
        ProsodyLine(work, phonemes[i], lastOfWord, pitchFactor, durationFactor, out);
    }
    return out;
}

}  // namespace tts
