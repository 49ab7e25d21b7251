// Loading the rule file "regras.rgr" and the exception file "portug.exc".
#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/os/files.h"
#include "tradutor/rules.h"
#include "tradutor/rules_tables.h"

// Never destroyed: closing the synthesizer at the end of the program frees the rules, and that
// can run after static objects have been destroyed.
SoundRuleTables& RuleTables() {
    static SoundRuleTables* tables = new SoundRuleTables;
    return *tables;
}

namespace {

// Reads one line of any length without its line end ("\n" or "\r\n"). False at the end.
bool ReadLine(std::FILE* file, std::string& line) {
    line.clear();
    int c = std::fgetc(file);
    if (c == EOF) return false;
    while (c != EOF && c != '\n') {
        line.push_back(static_cast<char>(c));
        c = std::fgetc(file);
    }
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

std::string Field(const std::string& line, std::size_t from, std::size_t to, std::size_t width) {
    if (to < from) return {};
    return line.substr(from, std::min(to - from, width));
}

// left(centre)right=output|  - lines without a centre, or whose centre has no list, are skipped:
// a rule with an empty centre would match without consuming a letter.
void AddRuleLine(const std::string& line) {
    const std::size_t open = line.find('(');
    if (open == std::string::npos) return;
    const std::size_t close = line.find(')', open + 1);
    if (close == std::string::npos || close == open + 1) return;
    std::size_t equals = line.find('=', close + 1);
    std::size_t outputEnd = line.size();
    if (equals == std::string::npos) {
        equals = line.size();
    } else {
        outputEnd = std::min(line.find('|', equals + 1), line.size());
    }
    SoundRule rule;
    rule.leftContext = Field(line, 0, open, kRuleContextWidth);
    rule.centre = Field(line, open + 1, close, kRuleCentreWidth);
    rule.rightContext = Field(line, close + 1, equals, kRuleContextWidth);
    if (equals < line.size()) rule.output = Field(line, equals + 1, outputEnd, kRuleOutputWidth);
    const char lead = rule.rightContext.empty() ? '\0' : rule.rightContext[0];
    if (lead >= 'A' && lead <= 'Z') rule.rightLead = lead;

    const unsigned first = static_cast<unsigned char>(rule.centre[0]);
    if (first < kFirstRuleChar || first >= kFirstRuleChar + kRuleListCount) return;
    SoundRuleTables& tables = RuleTables();
    int list = static_cast<int>(first - kFirstRuleChar);
    if (!tables.lists[list].empty()) list = tables.lastList;
    tables.lists[list].push_back(std::move(rule));
    tables.lastList = list;
}

void AddExceptionLine(std::string line) {
    if (line.size() > kExceptionLineWidth) line.resize(kExceptionLineWidth);
    if (line.empty()) return;
    palavra_alias entry;
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos) {
        // Kept as an entry that no word can match, as stored tables count it.
        entry.Word = line + "|";
    } else {
        entry.Word = line.substr(0, equals);
        const std::size_t bar = line.find('|', equals + 1);
        entry.Alias = line.substr(equals + 1,
                                  bar == std::string::npos ? std::string::npos : bar - equals - 1);
    }
    RuleTables().exceptions.push_back(std::move(entry));
}

}  // namespace

void FreeSoundRules() {
    SoundRuleTables& tables = RuleTables();
    for (auto& list : tables.lists) {
        list.clear();
        list.shrink_to_fit();
    }
    tables.lastList = -1;
}

void ReadSoundRules(std::FILE* file) {
    FreeSoundRules();
    RuleTables().exceptions.clear();
    std::string line;
    while (ReadLine(file, line)) AddRuleLine(line);
}

void ReadWordExceptions(std::FILE* file) {
    auto& exceptions = RuleTables().exceptions;
    exceptions.clear();
    std::string line;
    while (exceptions.size() < kMaxWordExceptions && ReadLine(file, line)) {
        AddExceptionLine(std::move(line));
    }
    // Byte order (std::string compares as unsigned char), a proper prefix first; the lookup is
    // a binary search over it.
    std::stable_sort(
        exceptions.begin(), exceptions.end(),
        [](const palavra_alias& a, const palavra_alias& b) { return a.Word < b.Word; });
}

bool LoadSoundRules(const std::string& fileName) {
    FreeSoundRules();
    RuleTables().exceptions.clear();
    std::FILE* file = plat::OpenFile(fileName, "rb");
    if (!file) return false;
    ReadSoundRules(file);
    std::fclose(file);
    return true;
}

bool LoadWordExceptions(const std::string& fileName) {
    RuleTables().exceptions.clear();
    std::FILE* file = plat::OpenFile(fileName, "rb");
    if (!file) return false;
    ReadWordExceptions(file);
    std::fclose(file);
    return true;
}

void StartKmInterUnit() {
    // The lists and the table start empty; touching them here keeps their construction out of
    // the first call that speaks.
    RuleTables();
}
