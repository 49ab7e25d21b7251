// Arbitrary text as the registry file; the values of a key are read from it.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/os/registry.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string text(reinterpret_cast<const char*>(data), size);
    std::vector<plat::RegistryValue> values;
    plat::ParseRegistryKey(text, plat::RegistryRoot::kLocalMachine,
                           "SOFTWARE\\TCTS\\Mbrola\\databases\\BR4\\", values);
    for (const plat::RegistryValue& v : values) {
        if (v.type == plat::RegistryType::kString && (v.data.empty() || v.data.back() != 0))
            std::abort();
        if (v.type == plat::RegistryType::kNumber && v.data.size() != 4) std::abort();
    }
    return 0;
}
