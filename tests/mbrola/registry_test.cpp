/*
 * Tests reading the database path and typed values from a registry-export text file named by an
 * environment variable. Each test writes that file at a per-process path under the test temp
 * folder and points the variable at it. It then checks ResolveDatabasePath, RegReadString and
 * RegReadData against the file. TearDown removes both the file and the variable.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>

#include "tts/mbrola.h"
#include "tts/minireg.h"

namespace {

class RegistryTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id in the name keeps test processes running side by side from sharing one
        // file.
        path_ = ::testing::TempDir() + "/registry_" + std::to_string(::getpid()) + ".reg";
        ::setenv("KELMAR_REGISTRY", path_.c_str(), 1);
    }
    void TearDown() override {
        std::remove(path_.c_str());
        ::unsetenv("KELMAR_REGISTRY");
    }
    // Binary mode writes the bytes as given, so CR LF pairs and byte-order marks reach the reader
    // untouched.
    void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
    std::string path_;
};

// The section ResolveDatabasePath reads for the name br4, with the name in upper case in the file.
const char* kKey = "[HKEY_LOCAL_MACHINE\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n";

TEST_F(RegistryTest, DatabasePathComesFromTheDefaultValue) {
    struct Case {
        std::string file;
        std::string resolved;
    };
    // Each file gives one outcome. A quoted default gives the path, and an empty string gives a
    // fixed standard folder. A number, a missing key or another root gives the name back. Escaped
    // double backslashes come back as one.
    const Case cases[] = {
        {std::string(kKey) + "@=\"/voices/br4\"\n", "/voices/br4"},
        // An empty string stands for the standard place.
        {std::string(kKey) + "@=\"\"\n", "c:\\tarvel\\noreatts\\br4"},
        // A number is no string: as if there were no entry, the name itself.
        {std::string(kKey) + "@=dword:00000001\n", "br4"},
        {"; no key at all\n", "br4"},
        {"[HKEY_CURRENT_USER\\SOFTWARE\\TCTS\\Mbrola\\databases\\BR4]\n@=\"/u/br4\"\n", "br4"},
        // Keys are matched without regard to case; a later line wins.
        {"[hkey_local_machine\\software\\tcts\\mbrola\\DATABASES\\br4]\n@=\"/a\"\n@=\"C:\\\\x\"\n",
         "C:\\x"},
    };
    for (const Case& c : cases) {
        Write(c.file);
        EXPECT_EQ(tts::ResolveDatabasePath("br4"), c.resolved) << c.file;
    }
    std::remove(path_.c_str());
    // With no file at all, the name is returned unchanged.
    EXPECT_EQ(tts::ResolveDatabasePath("br4"), "br4");
}

// The platform's registry editor exports UTF-16 with a byte-order mark; editors save UTF-8 with
// one. Both are read as the plain file is, the path's letters in the code page.
TEST_F(RegistryTest, FilesWithAByteOrderMarkAreRead) {
    const std::string plain = std::string("Windows Registry Editor Version 5.00\r\n\r\n") + kKey +
                              "@=\"/voz\xC3\xAA/br4\"\r\n";
    // Turns each byte into one 16-bit unit, folding a 0xC3 lead byte and its follower into one
    // unit. For example, 0xC3 0xAA becomes 0xC0 | 0x2A = 0xEA. Only ASCII and 0xC3 sequences are
    // handled, which is all this text holds.
    auto utf16 = [](const std::string& utf8, bool bigEndian) {
        std::string out = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (std::size_t i = 0; i < utf8.size(); ++i) {
            unsigned c = static_cast<unsigned char>(utf8[i]);
            if (c == 0xC3) c = 0xC0 | (static_cast<unsigned char>(utf8[++i]) & 0x3F);
            const char high = static_cast<char>(c >> 8), low = static_cast<char>(c & 0xFF);
            // Little-endian puts the low byte first, so 'A' becomes 0x41 0x00; big-endian gives
            // 0x00 0x41.
            out += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        return out;
    };
    for (const std::string& file :
         {"\xEF\xBB\xBF" + plain, utf16(plain, false), utf16(plain, true)}) {
        Write(file);
        EXPECT_EQ(tts::ResolveDatabasePath("br4"), "/voz\xEA/br4") << file.substr(0, 2);
    }
}

TEST_F(RegistryTest, ReadStringLeavesTheTextAloneOnFailure) {
    // One key holds a string, a dword, a line whose name lacks its closing quote, and a default
    // value.
    Write(
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Kelmar]\n\"Voz\"=\"br4\"\n\"Numero\"=dword:1f\n"
        "\"Broken=\"x\"\n@=\"default\"\n");
    struct Case {
        const char* path;
        bool found;
        const char* text;
    };
    // Names match without regard to case, and a path ending in a backslash reads the default
    // value. A number, a broken line, a missing name or key, or a path with no backslash each fail
    // and leave the text alone.
    const Case cases[] = {
        {"SOFTWARE\\Kelmar\\Voz", true, "br4"},
        {"SOFTWARE\\Kelmar\\voz", true, "br4"},
        {"SOFTWARE\\Kelmar\\", true, "default"},
        {"SOFTWARE\\Kelmar\\Numero", false, "unchanged"},
        {"SOFTWARE\\Kelmar\\Broken", false, "unchanged"},
        {"SOFTWARE\\Kelmar\\Missing", false, "unchanged"},
        {"SOFTWARE\\Other\\Voz", false, "unchanged"},
        {"Voz", false, "unchanged"},  // no backslash: nothing is read
    };
    for (const Case& c : cases) {
        // The text is preset so that a failed read can be seen to leave it as it was.
        std::string text = "unchanged";
        EXPECT_EQ(tts::RegReadString(plat::RegistryRoot::kLocalMachine, c.path, text), c.found)
            << c.path;
        EXPECT_EQ(text, c.text) << c.path;
    }
    std::vector<std::uint8_t> number;
    ASSERT_TRUE(tts::RegReadData(plat::RegistryRoot::kLocalMachine, "SOFTWARE\\Kelmar\\Numero",
                                 plat::RegistryType::kNumber, number));
    // dword:1f read as raw data gives four bytes, low byte first.
    EXPECT_EQ(number, (std::vector<std::uint8_t>{0x1f, 0, 0, 0}));
}

}  // namespace
