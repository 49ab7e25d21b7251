// The build's checker of the rule and exception sources on arbitrary text: it never crashes,
// and whatever it accepts it accepts again unchanged (the written files carry no remarks).
// The checker belongs to the mkvoice tool, not to the library, so its source is compiled in.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "tools/voice/rule_source.cpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::set<std::string> phones = {"a", "e", "e^",  "i", "o", "u", "a~",
                                          "k", "s", "tch", "w", "y", "rr"};
    std::string rules, again;
    std::vector<SourceProblem> problems;
    if (CompileRuleSource(text, phones, rules, problems)) {
        if (!CompileRuleSource(rules, phones, again, problems) || again != rules) std::abort();
    }
    std::string exceptions;
    problems.clear();
    if (CompileExceptionSource(text, exceptions, problems)) {
        again.clear();
        if (!CompileExceptionSource(exceptions, again, problems) || again != exceptions)
            std::abort();
    }
    return 0;
}
