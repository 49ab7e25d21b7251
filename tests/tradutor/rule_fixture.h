// Rule and exception tables written by the tests themselves, loaded without files on disk.
#pragma once
#include <cstdio>
#include <string>

#include "tradutor/rules.h"

inline void LoadRuleText(const std::string& text) {
    std::FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    ReadSoundRules(file);
    std::fclose(file);
}

inline void LoadExceptionText(const std::string& text) {
    std::FILE* file = std::tmpfile();
    std::fwrite(text.data(), 1, text.size(), file);
    std::rewind(file);
    ReadWordExceptions(file);
    std::fclose(file);
}

// One rule per letter that sounds the letter as itself, lowercase.
inline std::string LetterRules() {
    std::string text;
    for (char c = 'A'; c <= 'Z'; ++c) text += std::string("(") + c + ")=" + char(c + 32) + "|\n";
    return text;
}

inline RuleWord Word(const std::string& letters) {
    RuleWord word;
    word.letters = letters;
    return word;
}

inline std::string SoundRulesOf(const std::string& letters) {
    std::string out;
    ApplySoundRules(Word(letters), out);
    return out;
}
