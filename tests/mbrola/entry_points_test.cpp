// The library's entry points as a C host meets them: whatever the database path names, init_MBR
// comes back, with -1, error 1 and a text that says why. Nothing may end the host (an exception
// let out of a C entry point does) or hold it for ever (reading a device to its end does).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

struct HostRun {
    int status = -1;  // the host's exit status; -1 when it did not exit by itself
    std::string said;
};

// init_MBR(path) in the C host, within `limitKb` of address space when given, for 20 s at most.
HostRun StartOn(const std::string& path, long limitKb = 0) {
    const std::string bin = std::getenv("KELMAR_BIN_DIR");
    const fs::path tests = fs::path(bin).parent_path() / "tests";
    const fs::path out = fs::temp_directory_path() / ("c_host_" + std::to_string(::getpid()));
    std::string command = limitKb > 0 ? "ulimit -v " + std::to_string(limitKb) + "; " : "";
    command += "timeout 180 '" + (tests / "mbrola_c_host").string() + "' '" +
               (fs::path(bin) / "libmbrola.so").string() + "' '" + path + "' >'" + out.string() +
               "' 2>&1";
    const int raw = std::system(("sh -c \"" + command + "\"").c_str());
    HostRun run;
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(out);
    std::getline(in, run.said);
    fs::remove(out);
    return run;
}

// A file of `size` bytes (sparse: it takes no room) whose header says a voice of that size.
void WriteSparseVoice(const fs::path& path, std::uint64_t size) {
    std::ofstream f(path, std::ios::binary);
    auto u32 = [&](std::uint32_t v) {
        for (int i = 0; i < 4; ++i) f.put(static_cast<char>(v >> (8 * i)));
    };
    f.write("KMBRDB1", 8);
    const std::uint32_t samples = static_cast<std::uint32_t>((size - 32 - 32 - 4) / 2);
    for (std::uint32_t v : {16000u, 160u * 256u, 1u, 1u, samples, 0u}) u32(v);
    f.close();
    fs::resize_file(path, size);
}

class EntryPoints : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = fs::temp_directory_path() / ("entry_points_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
};

TEST_F(EntryPoints, WhatIsNoVoiceFailsTheStartAndSaysWhy) {
    const fs::path fifo = folder_ / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const fs::path big = folder_ / "big";
    WriteSparseVoice(big, (256ull << 20) + 68);
    std::ofstream(folder_ / "garbage") << "not a voice at all, but longer than a header is...";
    struct Case {
        std::string path;
        const char* why;
    };
    const Case cases[] = {
        {"/dev/zero", "not a regular file"},
        {fifo.string(), "not a regular file"},
        {folder_.string(), "not a regular file"},
        {big.string(), "more than a voice database may have"},
        {(folder_ / "missing").string(), "cannot be opened"},
        {(folder_ / "garbage").string(), "not a voice database"},
    };
    for (const Case& c : cases) {
        const HostRun run = StartOn(c.path);
        EXPECT_EQ(run.status, 0) << c.path << ": " << run.said;
        EXPECT_EQ(run.said.rfind("-1 1 " + c.path + ": ", 0), 0u) << run.said;
        EXPECT_NE(run.said.find(c.why), std::string::npos) << run.said;
    }
}

// A voice of 200 MB (within the size taken) read where memory runs out: the library's own
// allocations fail, and the host hears it as an error, not as its end.
TEST_F(EntryPoints, MemoryRunningOutIsAnErrorOfTheStart) {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "a sanitizer reserves more address space than the limit";
#endif
    const fs::path voice = folder_ / "voice";
    WriteSparseVoice(voice, 200ull << 20);
    const HostRun run = StartOn(voice.string(), 150 * 1024);
    EXPECT_EQ(run.status, 0) << run.said;
    EXPECT_EQ(run.said, "-1 1 out of memory");
}

}  // namespace
