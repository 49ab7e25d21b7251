/*
 * Reads a registry value in two queries, the first for its size and type and the second for its
 * bytes. RegReadString then drops the string's terminating byte.
 */
#include "tts/minireg.h"

namespace tts {

bool RegReadData(plat::RegistryRoot root, const std::string& valuePath, plat::RegistryType expected,
                 std::vector<std::uint8_t>& data) {
    std::size_t slash = valuePath.rfind('\\');
    if (slash == std::string::npos) return false;
    plat::RegistryKey key;
    if (!plat::RegistryOpenKey(root, valuePath.substr(0, slash), key)) return false;
    std::string name = valuePath.substr(slash + 1);
    plat::RegistryType type = plat::RegistryType::kNone;
    std::size_t size = 0;
    bool ok = plat::RegistryQueryValue(key, name, type, size, nullptr);
    std::vector<std::uint8_t> buffer(ok ? size : 0);
    // The key is closed whatever the queries gave, and data changes only on success.
    ok = ok && plat::RegistryQueryValue(key, name, type, size, buffer.data()) && type == expected;
    plat::RegistryCloseKey(key);
    if (ok) data = std::move(buffer);
    return ok;
}

bool RegReadString(plat::RegistryRoot root, const std::string& valuePath, std::string& text) {
    std::vector<std::uint8_t> data;
    if (!RegReadData(root, valuePath, plat::RegistryType::kString, data)) return false;
    // The four bytes "br4" plus zero give "br4", and no bytes give an empty string.
    std::size_t length = data.empty() ? 0 : data.size() - 1;
    text.assign(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(length));
    return true;
}

}  // namespace tts
