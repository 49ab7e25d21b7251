// The loaded rule lists and exception table shared by the loader and the transcription steps.
#pragma once
#include <array>
#include <string>
#include <vector>

constexpr std::size_t kRuleContextWidth = 5;
constexpr std::size_t kRuleCentreWidth = 5;
constexpr std::size_t kRuleOutputWidth = 11;
constexpr std::size_t kMaxWordExceptions = 15000;
constexpr std::size_t kExceptionLineWidth = 255;
// One list per first centre character, codes 32 (space) to 95 (underscore).
constexpr unsigned kFirstRuleChar = 32;
constexpr unsigned kRuleListCount = 64;

struct SoundRule {
    std::string leftContext;
    std::string centre;
    std::string rightContext;
    std::string output;
    // The letter A-Z the right context begins with, or 0: the matcher drops such a rule at once
    // when the letter after the centre differs (most rules of a vowel's list are endings).
    char rightLead = 0;
};

struct palavra_alias {
    std::string Word;
    std::string Alias;
};

struct SoundRuleTables {
    // Each list keeps its rules in file order, which is the matching priority.
    std::array<std::vector<SoundRule>, kRuleListCount> lists;
    // The list the last rule read went into: a rule whose letter already has a list is linked
    // after it (stored rule files are written in blocks per letter and rely on this).
    int lastList = -1;
    std::vector<palavra_alias> exceptions;  // sorted by Word in byte order after loading
};

SoundRuleTables& RuleTables();
