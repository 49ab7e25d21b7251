// A fresh folder under the system's temporary folder for one test, removed afterwards.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

// Each test gets a folder named after the process id and the current test's name, so two test
// processes never share one, and neither do two tests in one process.
class TempFolder {
public:
    TempFolder() {
        std::string name = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        // Parameterized test names carry '/', which would otherwise make a nested path.
        for (char& c : name) c = (c == '/' ? '_' : c);
        path_ = std::filesystem::temp_directory_path() /
                ("kelmar_platform_" + std::to_string(::getpid()) + "_" + name);
        // Clears anything left by an earlier run with the same id and name.
        std::filesystem::remove_all(path_);
        std::filesystem::create_directories(path_);
    }
    ~TempFolder() { std::filesystem::remove_all(path_); }
    // Copying is deleted because each copy's destructor would remove the same folder.
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    const std::filesystem::path& path() const { return path_; }
    // Creates any missing parent folders and writes the bytes unchanged: "a/b.txt" becomes
    // path_/a/b.txt, and that full path is returned.
    std::string Write(const std::string& relative, const std::string& content) const {
        std::filesystem::path file = path_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << content;
        return file.string();
    }

private:
    std::filesystem::path path_;
};

// A file that cannot be opened reads as an empty string.
inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
