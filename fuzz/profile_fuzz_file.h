// The profile file the profile fuzz targets write each input to, in a folder of their own.
#pragma once
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace profile_fuzz {

inline std::string& ProfileFile() {
    static std::string path;
    return path;
}

// Makes the folder once, from a mkdtemp pattern such as "/tmp/fuzz_profile_XXXXXX".
inline void MakeProfileFolder(std::string pattern) {
    if (::mkdtemp(pattern.data()) == nullptr) std::abort();
    ProfileFile() = pattern + "/fuzz.ini";
}

// False when the file cannot be written (the input is then skipped).
inline bool WriteProfileFile(const void* data, std::size_t size) {
    std::FILE* file = std::fopen(ProfileFile().c_str(), "wb");
    if (file == nullptr) return false;
    std::fwrite(data, 1, size, file);
    std::fclose(file);
    return true;
}

}  // namespace profile_fuzz
