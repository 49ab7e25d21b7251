// The sources of the letter-to-sound rules and of the word exceptions: ";" remark lines and
// blank lines are dropped (the files the synthesizer reads have no remarks), and every other
// line is checked, so that a mistyped rule fails the build instead of silently never matching.
#pragma once
#include <set>
#include <string>
#include <vector>

struct SourceProblem {
    int line = 0;
    std::string message;
};

// `phones` holds the phone letters ("a", "e^", "nh", "tch"...) that outputs may be made of.
bool CompileRuleSource(const std::string& source, const std::set<std::string>& phones,
                       std::string& rules, std::vector<SourceProblem>& problems);
bool CompileExceptionSource(const std::string& source, std::string& exceptions,
                            std::vector<SourceProblem>& problems);
