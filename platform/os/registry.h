// Read access to the registry, kept in a text file: $KELMAR_REGISTRY, else "kelmar.reg" in the
// Windows folder beside KELMAR.INI, or with the system's configuration or the data when the
// user's own folder holds KELMAR.INI alone (config_folders.h). The file is read at every opening of
// a key, so it may be edited while programs run. Its form is that of an exported registry:
//
//   ; a remark
//   [HKEY_LOCAL_MACHINE\SOFTWARE\TCTS\Mbrola\databases\BR4]
//   @="/usr/share/kelmar/tts/br4"          the key's default value, a string
//   "Name"="text"                          a named string; \\ and \" stand for \ and "
//   "Count"=dword:0000001f                 a 32-bit number, hexadecimal
//
// Key paths and value names are matched without regard to case, as Windows does.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plat {

enum class RegistryRoot { kLocalMachine, kCurrentUser };
// The type numbers of Windows.
enum class RegistryType : std::uint32_t { kNone = 0, kString = 1, kNumber = 4 };

struct RegistryValue {
    std::string name;  // empty: the default value
    RegistryType type = RegistryType::kNone;
    std::vector<std::uint8_t> data;  // a string with its final zero byte; a number in 4 bytes
};

struct RegistryKey {
    bool open = false;
    std::vector<RegistryValue> values;
};

std::string RegistryFilePath();
// False when the file or the key is missing.
bool RegistryOpenKey(RegistryRoot root, const std::string& path, RegistryKey& key);
// The value's type and size (and its bytes when `data` is given); false when it is missing.
bool RegistryQueryValue(const RegistryKey& key, const std::string& name, RegistryType& type,
                        std::size_t& size, std::uint8_t* data);
void RegistryCloseKey(RegistryKey& key);

// The values of one key of a registry text (exposed for the tests and the fuzz target).
bool ParseRegistryKey(const std::string& text, RegistryRoot root, const std::string& path,
                      std::vector<RegistryValue>& values);

}  // namespace plat
