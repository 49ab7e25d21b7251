/*
 * Checks rule and exception sources line by line and copies only the lines that pass into the
 * output strings, recording each failing line's number and reason in problems. A rule line is
 * split into left context, centre, right context and output, and these parts are checked in turn,
 * the first reason found being the one reported. CompileRuleSource also keeps the accepted rules
 * with their line numbers, grouped by the first letter of the centre. It uses them to require each
 * letter's rules to stay in one run of lines and to reject a rule that an earlier one always
 * matches first. Both compilers keep going after a problem and succeed only when none was found.
 */
#include "rule_source.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <sstream>

namespace {

constexpr size_t kContextWidth = 5;
constexpr size_t kCentreWidth = 5;
constexpr size_t kOutputWidth = 11;
constexpr size_t kMaxExceptionLine = 255;
constexpr size_t kMaxExceptions = 15000;
constexpr size_t kMaxPhoneLetters = 3;

const std::string kAccentMarks = "'`^~\"";
// Besides upper-case letters and marks, these are the only symbols a left or right context may
// hold.
const std::string kLeftSymbols = "#%]_|";
const std::string kRightSymbols = "#%&*+[\\";

bool IsUpper(char c) {
    return c >= 'A' && c <= 'Z';
}
bool IsLower(char c) {
    return c >= 'a' && c <= 'z';
}
bool IsMark(char c) {
    return kAccentMarks.find(c) != std::string::npos;
}
bool IsUpperVowel(char c) {
    return std::string("AEIOU").find(c) != std::string::npos;
}

std::vector<std::string> SourceLines(const std::string& source) {
    std::vector<std::string> lines;
    std::istringstream in(source);
    std::string line;
    while (std::getline(in, line)) {
        // A carriage return is dropped, so a file with CRLF endings checks like one with LF; the
        // copied lines end in '\n' only.
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

bool IsRemark(const std::string& line) {
    size_t first = line.find_first_not_of(" \t");
    return first == std::string::npos || line[first] == ';';
}

// One output piece between blanks and "/": letter sounds "_c" and phones by longest match.
std::string CheckOutputPiece(const std::string& piece, const std::set<std::string>& phones) {
    size_t at = 0;
    // Longest match first: with phones holding "n", "nh" and "a", the piece "nha" tries "nha",
    // then takes "nh", then "a". A "_" consumes itself and the next character unchecked.
    while (at < piece.size()) {
        if (piece[at] == '_') {
            if (at + 1 == piece.size()) return "\"_\" needs the character it sounds";
            at += 2;
            continue;
        }
        size_t len = std::min(kMaxPhoneLetters, piece.size() - at);
        for (; len > 0; --len) {
            std::string part = piece.substr(at, len);
            // An upper-case vowel is looked up as its lower-case phone, and only as the first
            // letter of a candidate.
            if (IsUpperVowel(part[0])) part[0] = static_cast<char>(std::tolower(part[0]));
            if (phones.count(part) != 0) break;
        }
        if (len == 0) return "\"" + piece.substr(at) + "\" is not made of known phones";
        at += len;
    }
    return "";
}

std::string CheckOutput(const std::string& output, const std::set<std::string>& phones) {
    if (output.size() > kOutputWidth) return "output longer than 11 characters";
    std::string piece;
    // The loop runs one past the end with a blank, so the last piece is checked too. A "_" pair is
    // kept whole even when its character is a blank or "/", and a "_" at the very end reaches the
    // piece alone and is reported there.
    for (size_t i = 0; i <= output.size(); ++i) {
        char c = i < output.size() ? output[i] : ' ';
        if (c == '_' && i + 1 < output.size()) {
            piece += output.substr(i, 2);
            ++i;
        } else if (c == ' ' || c == '/') {
            std::string why = CheckOutputPiece(piece, phones);
            if (!why.empty()) return why;
            piece.clear();
        } else {
            piece += c;
        }
    }
    return "";
}

std::string CheckContext(const std::string& context, const std::string& symbols, const char* side) {
    if (context.size() > kContextWidth) return std::string(side) + " context longer than 5";
    for (char c : context) {
        if (!IsUpper(c) && !IsMark(c) && symbols.find(c) == std::string::npos)
            return std::string(side) + " context symbol '" + c + "' never matches";
    }
    return "";
}

std::string CheckCentre(const std::string& centre) {
    if (centre.empty()) return "empty centre";
    if (centre.size() > kCentreWidth) return "centre longer than 5";
    unsigned char first = static_cast<unsigned char>(centre[0]);
    // Characters 32 to 95 include the upper-case letters and some marks but not "`" or "~", so a
    // centre cannot begin with those.
    if (first < 32 || first > 95) return "centre must begin with a character from 32 to 95";
    for (char c : centre) {
        if (!IsUpper(c) && !IsMark(c)) return "centre must be upper-case letters and marks";
    }
    return "";
}

struct RuleParts {
    std::string left, centre, right, output;
};

std::string SplitRule(const std::string& line, RuleParts& rule) {
    size_t open = line.find('(');
    // Each search starts after the previous find, so "(", ")" and "=" must come in that order; a
    // missing "|" leaves the output running to the end of the line.
    size_t close = open == std::string::npos ? open : line.find(')', open + 1);
    size_t equals = close == std::string::npos ? close : line.find('=', close + 1);
    if (equals == std::string::npos) return "expected left(centre)right=output|";
    size_t bar = line.find('|', equals + 1);
    rule.left = line.substr(0, open);
    rule.centre = line.substr(open + 1, close - open - 1);
    rule.right = line.substr(close + 1, equals - close - 1);
    rule.output = line.substr(equals + 1, bar == std::string::npos ? bar : bar - equals - 1);
    if (bar != std::string::npos && line.find_first_not_of(' ', bar + 1) != std::string::npos)
        return "text after \"|\"";
    return "";
}

std::string CheckRule(const std::string& line, const std::set<std::string>& phones,
                      RuleParts& rule) {
    std::string why = SplitRule(line, rule);
    if (why.empty()) why = CheckCentre(rule.centre);
    if (why.empty()) why = CheckContext(rule.left, kLeftSymbols, "left");
    if (why.empty()) why = CheckContext(rule.right, kRightSymbols, "right");
    if (why.empty()) why = CheckOutput(rule.output, phones);
    return why;
}

std::string CheckExceptionText(const std::string& text, bool alias) {
    for (char c : text) {
        if (IsLower(c) || IsMark(c) || (alias && IsUpperVowel(c))) continue;
        return std::string("'") + c + "' is not in the rule alphabet";
    }
    return "";
}

bool EndsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// Contexts are matched symbol by symbol from the centre outwards, so a rule whose centre and
// contexts extend an earlier rule's matches only where the earlier one already did, and the
// first match wins: the later rule can never be used. What the longer centre consumes is
// compared with the earlier rule's right context as the letters it must be.
bool Shadows(const RuleParts& earlier, const RuleParts& later) {
    // Example: an earlier "(A)E=..." and a later "(AE)=...". The later centre starts with "A",
    // both left contexts are empty, and what follows the shared "A" is "E", which begins with the
    // earlier right context, so the later rule is reported.
    if (later.centre.compare(0, earlier.centre.size(), earlier.centre) != 0) return false;
    // A left context is read outwards from the centre, so its end, nearest the centre, must hold
    // the earlier one.
    if (!EndsWith(later.left, earlier.left)) return false;
    std::string after = later.centre.substr(earlier.centre.size()) + later.right;
    return after.compare(0, earlier.right.size(), earlier.right) == 0;
}

// The reader makes a w or y next to a letter a u or i before it looks the word up, so a word
// written with one would never be found.
std::string CheckExceptionWord(const std::string& word) {
    for (size_t i = 0; i < word.size(); ++i) {
        if (word[i] != 'w' && word[i] != 'y') continue;
        // Example: "way" is rejected for its w, which a letter follows, while the one-letter word
        // "w" passes.
        bool letterBefore = i > 0 && IsLower(word[i - 1]);
        bool letterAfter = i + 1 < word.size() && IsLower(word[i + 1]);
        if (letterBefore || letterAfter)
            return std::string("the reader looks this word up with ") +
                   (word[i] == 'w' ? "u" : "i") + " for its " + word[i];
    }
    return "";
}

}  // namespace

bool CompileRuleSource(const std::string& source, const std::set<std::string>& phones,
                       std::string& rules, std::vector<SourceProblem>& problems) {
    std::vector<std::string> lines = SourceLines(source);
    std::map<char, int> blockStart;
    std::map<char, std::vector<std::pair<int, RuleParts>>> lists;
    char current = 0;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        int number = static_cast<int>(i + 1);
        if (IsRemark(line)) continue;
        RuleParts rule;
        std::string why = CheckRule(line, phones, rule);
        // Rules must be grouped by the first letter of their centre: once another letter's rules
        // have begun, a letter that already has a block cannot come back.
        if (why.empty() && rule.centre[0] != current && blockStart.count(rule.centre[0]) != 0)
            why = std::string("rule for '") + rule.centre[0] + "' outside its block (line " +
                  std::to_string(blockStart[rule.centre[0]]) + ")";
        // Only earlier accepted rules with the same first centre letter are compared, and nothing
        // is compared once a reason has been found.
        for (const auto& [earlierLine, earlier] : lists[rule.centre[0]]) {
            if (!why.empty()) break;
            if (Shadows(earlier, rule))
                why = "the rule of line " + std::to_string(earlierLine) +
                      " matches first wherever " + "this one would";
        }
        if (!why.empty()) {
            problems.push_back({number, why});
            continue;
        }
        // blockStart keeps the first line of each letter's run, which the message above quotes.
        if (rule.centre[0] != current) blockStart[rule.centre[0]] = number;
        current = rule.centre[0];
        lists[rule.centre[0]].push_back({number, rule});
        rules += line + "\n";
    }
    // The rules text keeps the accepted lines even when problems were found.
    return problems.empty();
}

bool CompileExceptionSource(const std::string& source, std::string& exceptions,
                            std::vector<SourceProblem>& problems) {
    std::vector<std::string> lines = SourceLines(source);
    std::set<std::string> words;
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::string& line = lines[i];
        int number = static_cast<int>(i + 1);
        if (IsRemark(line)) continue;
        size_t equals = line.find('=');
        std::string why;
        // The checks run in order and the first reason wins; after a failed split, word and alias
        // stay empty and no later check reads them.
        if (line.size() > kMaxExceptionLine) why = "line longer than 255 characters";
        if (why.empty() && (equals == std::string::npos || equals == 0))
            why = "expected word=alias";
        std::string word = why.empty() ? line.substr(0, equals) : "";
        std::string alias = why.empty() ? line.substr(equals + 1) : "";
        if (why.empty() && !IsLower(word[0])) why = "a word begins with a letter";
        if (why.empty()) why = CheckExceptionText(word, false);
        if (why.empty()) why = CheckExceptionWord(word);
        if (why.empty()) why = CheckExceptionText(alias, true);
        if (why.empty() && !words.insert(word).second) why = "\"" + word + "\" is listed twice";
        // Once 15000 distinct words are in, every further new word is rejected.
        if (why.empty() && words.size() > kMaxExceptions) why = "more than 15000 exceptions";
        if (!why.empty()) {
            problems.push_back({number, why});
            continue;
        }
        exceptions += line + "\n";
    }
    return problems.empty();
}
