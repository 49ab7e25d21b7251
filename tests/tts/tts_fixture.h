// Helpers of the front end's tests: texts written in UTF-8 in the test and handed to the code
// as Windows-1252, and small data files written to a temporary folder.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/os/cp1252.h"

namespace tts_test {

inline std::string W(const char8_t* utf8) {
    return plat::Utf8ToCp1252(reinterpret_cast<const char*>(utf8));
}
// The same UTF-8 text as a plain string, for comparisons and messages.
inline std::string S(const char8_t* utf8) {
    return reinterpret_cast<const char*>(utf8);
}
inline std::string U(const std::string& cp1252) {
    return plat::Cp1252ToUtf8(cp1252);
}

// A folder of its own for each test program, removed at the end.
class TempFolder {
public:
    TempFolder() {
        char pattern[] = "/tmp/tts_test_XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made ? made : "/tmp";
    }
    ~TempFolder() {
        std::string command = "rm -rf '" + path_ + "'";
        if (path_ != "/tmp") (void)std::system(command.c_str());
    }
    // Writes bytes as they are (the data files are Windows-1252).
    std::string Write(const std::string& name, const std::string& bytes) const {
        std::string file = path_ + "/" + name;
        std::FILE* f = std::fopen(file.c_str(), "wb");
        EXPECT_NE(f, nullptr) << file;
        if (f != nullptr) {
            std::fwrite(bytes.data(), 1, bytes.size(), f);
            std::fclose(f);
        }
        return file;
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

}  // namespace tts_test
