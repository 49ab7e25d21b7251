// Module uttsInic: the letter-to-phoneme rule table, one chain of rules per character 32-255
// keyed by the first letter the rule consumes, each chain in file order.
//
// A rule line reads  left(centre)right=output|comment ; ";" starts a comment line.
#pragma once
#include <array>
#include <cstddef>
#include <string>
#include <vector>

namespace tts {

inline constexpr std::size_t kContextLength = 5;
inline constexpr std::size_t kRuleOutputLength = 20;
// Only this many characters of an output are ever written.
inline constexpr std::size_t kRuleOutputUsed = 11;

struct LetterRule {
    std::string left;    // read from its last character towards its first
    std::string centre;  // the letters the rule consumes
    std::string right;
    std::string output;  // phoneme text; "&" ends one phoneme line and begins the next
};

using RuleChain = std::vector<LetterRule>;

struct RuleTable {
    std::array<RuleChain, 224> chains;  // index: character code - 32
};

const RuleTable& Rules();
// The chain of a character; nullptr below code 32.
const RuleChain* RuleChainOf(unsigned char c);

// Empties the table and reads a rule file into it; false when the file cannot be read.
bool LoadRules(const std::string& path);
void ReleaseRules();
// Parses one line; false when it is not a rule (comment, empty, no centre).
bool ParseRuleLine(const std::string& line, LetterRule& rule);

}  // namespace tts
