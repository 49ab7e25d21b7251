// Module minireg: reading string values from the registry (the engine finds its voice there).
// A value path is split at its last backslash into the key and the value name; an empty name
// is the key's default value.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/os/registry.h"

namespace tts {

// The value's bytes when the key opens, both queries succeed and the value has the expected
// type; nothing otherwise (a path without a backslash reads nothing).
bool RegReadData(plat::RegistryRoot root, const std::string& valuePath, plat::RegistryType expected,
                 std::vector<std::uint8_t>& data);
// A string value without its final zero byte; `text` is left as it was on failure.
bool RegReadString(plat::RegistryRoot root, const std::string& valuePath, std::string& text);

}  // namespace tts
