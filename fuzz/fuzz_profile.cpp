// Feeds arbitrary bytes as a profile file and asks for sections and keys with small and large
// capacities: the answer must always fit the buffer, be terminated, and leave the bytes past
// the capacity alone.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "fuzz/profile_fuzz_file.h"
#include "platform/os/profile.h"

using profile_fuzz::ProfileFile;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

void Ask(const char* section, const char* key, std::size_t capacity) {
    constexpr unsigned char kGuard = 0xA5;
    std::vector<char> buffer(capacity + 8, static_cast<char>(kGuard));
    std::size_t n = plat::GetProfileString(section, key, "default value", buffer.data(), capacity,
                                           ProfileFile().c_str());
    if (capacity == 0) {
        Check(n == 0);
    } else {
        Check(n < capacity);
        Check(buffer[n] == '\0');
    }
    for (std::size_t i = capacity; i < buffer.size(); ++i) {
        Check(static_cast<unsigned char>(buffer[i]) == kGuard);
    }
    std::string s = plat::GetProfileString(section, key, "default value", capacity, ProfileFile());
    Check(s.size() == n && std::memcmp(s.data(), buffer.data(), n) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    profile_fuzz::MakeProfileFolder("/tmp/fuzz_profile_XXXXXX");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (!profile_fuzz::WriteProfileFile(data, size)) return 0;

    // A section and key taken from the input itself, so that matches happen often.
    std::string text(reinterpret_cast<const char*>(data), size);
    std::string section = text.substr(0, text.find_first_of("]\n\0", 0, 3));
    if (!section.empty() && section[0] == '[') section.erase(0, 1);
    std::string key = text.substr(section.size() < text.size() ? section.size() : 0, 12);
    key = key.substr(0, key.find('='));

    static const std::size_t kCapacities[] = {0, 1, 2, 3, 80, 4096};
    static const char* const kNames[][2] = {
        {"VIDEO", "FONTE"}, {"video", "tabcores"}, {"A", "B"}, {"", ""}, {"[", "="},
    };
    for (std::size_t capacity : kCapacities) {
        for (const auto& name : kNames) Ask(name[0], name[1], capacity);
        Ask(section.c_str(), key.c_str(), capacity);
    }
    return 0;
}
