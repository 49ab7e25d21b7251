// Feeds arbitrary bytes as a key script: every step must be well formed whatever the text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/headless/key_script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::vector<std::string> errors;
    std::vector<plat::ScriptStep> steps =
        plat::ParseKeyScript(std::string_view(reinterpret_cast<const char*>(data), size), errors);
    for (const plat::ScriptStep& step : steps) {
        if (step.kind == plat::ScriptStep::Kind::Keys && step.events.empty()) std::abort();
        if (step.kind == plat::ScriptStep::Kind::Wait && step.milliseconds > 86400000) std::abort();
        if (step.line < 1) std::abort();
    }
    return 0;
}
