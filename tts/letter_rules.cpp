// Module uttsInic: reading the rule file.
#include "tts/letter_rules.h"

#include <algorithm>

#include "text/ansi_text.h"

namespace tts {
namespace {

RuleTable& State() {
    static RuleTable table;
    return table;
}

// Takes the characters from `pos` up to `delimiter`, cut to `size`, and moves past the
// delimiter; false (field left empty) when the delimiter is missing.
bool TakeField(const std::string& line, std::size_t& pos, char delimiter, std::size_t size,
               std::string& field) {
    std::size_t end = line.find(delimiter, pos);
    if (end == std::string::npos) return false;
    field = line.substr(pos, std::min(end - pos, size));
    pos = end + 1;
    return true;
}

}  // namespace

const RuleTable& Rules() {
    return State();
}

const RuleChain* RuleChainOf(unsigned char c) {
    if (c < 32) return nullptr;
    return &State().chains[c - 32];
}

bool ParseRuleLine(const std::string& line, LetterRule& rule) {
    rule = LetterRule{};
    if (line.empty() || line[0] == ';') return false;
    std::size_t pos = 0;
    // A missing delimiter leaves its field and every later one empty.
    if (TakeField(line, pos, '(', kContextLength, rule.left) &&
        TakeField(line, pos, ')', kContextLength, rule.centre) &&
        TakeField(line, pos, '=', kContextLength, rule.right)) {
        TakeField(line, pos, '|', kRuleOutputLength, rule.output);
    }
    // A centre starting below code 32 has no chain to go into.
    return !rule.centre.empty() && static_cast<unsigned char>(rule.centre[0]) >= 32;
}

void ReleaseRules() {
    for (RuleChain& chain : State().chains) chain.clear();
}

bool LoadRules(const std::string& path) {
    ReleaseRules();
    std::vector<std::string> lines;
    if (!ptbr::ReadTextLines(path, lines)) return false;
    LetterRule rule;
    for (const std::string& line : lines) {
        if (!ParseRuleLine(line, rule)) continue;
        State().chains[static_cast<unsigned char>(rule.centre[0]) - 32].push_back(rule);
    }
    return true;
}

}  // namespace tts
