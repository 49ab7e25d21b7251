// Where the built voice data lies, and small readers for checking it.
#pragma once
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

inline std::string ShareDir() {
    const char* dir = std::getenv("KELMAR_SHARE_DIR");
    return dir != nullptr ? dir : "build/share/kelmar";
}

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}
