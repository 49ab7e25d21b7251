// mutagraf converting a large file (100 MB unless MUTAGRAF_BENCH_MB says otherwise) with a
// 1000-entry table, run as the user runs it (headless, answers typed by a key script), against
// cat, sed y/// and tr on the same file in the same run:
//   (a) text with no backtick: goal within 1.5 times cat;
//   (b) a backtick every 10 bytes: goal at least as fast as tr and sed y///.
// Also the peak memory of the whole program (goal under 30 MB) and the time from the start of
// the program to the first block of the first prompt handed to the sound device.
// Files are made in a temporary folder ($TMPDIR or /tmp) and removed at the end.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/os/files.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using Args = std::vector<std::string>;

constexpr int kRounds = 3;
constexpr int kTableEntries = 1000;

struct Run {
    double seconds = 0;
    double cpuSeconds = 0;  // user and system
    long peakKb = 0;
    int status = -1;
};

[[noreturn]] void ExecChild(const Args& args, const std::string& in, const std::string& out,
                            const Args& env) {
    if (!in.empty()) ::dup2(::open(in.c_str(), O_RDONLY), 0);
    if (!out.empty()) ::dup2(::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644), 1);
    for (const std::string& e : env) ::putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execvp(argv[0], argv.data());
    std::_Exit(127);
}

// `fresh`, when given, is removed before every run: the program then writes a new file.
Run RunOnce(const Args& args, const std::string& in, const std::string& out, const Args& env,
            const std::string& fresh) {
    if (!fresh.empty()) fs::remove(fresh);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) ExecChild(args, in, out, env);
    int status = 0;
    struct rusage usage {};
    ::wait4(pid, &status, 0, &usage);
    Run run;
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    run.peakKb = usage.ru_maxrss;
    run.cpuSeconds = double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
                     double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// The best of a few rounds: the least disturbed by the rest of the machine.
Run Best(const Args& args, const std::string& in, const std::string& out, const Args& env = {},
         const std::string& fresh = "") {
    Run best;
    for (int round = 0; round < kRounds; ++round) {
        const Run run = RunOnce(args, in, out, env, fresh);
        const double cpu = round == 0 ? run.cpuSeconds : std::min(best.cpuSeconds, run.cpuSeconds);
        const long peak = std::max(best.peakKb, run.peakKb);
        if (round == 0 || run.seconds < best.seconds) best = run;
        best.cpuSeconds = cpu;
        best.peakKb = peak;
        if (run.status != 0) best.status = run.status;
    }
    return best;
}

std::string Code(int entry) {
    const int letters = 26 * 26;
    const char base = entry < letters ? 'a' : 'A';
    const int n = entry % letters;
    return std::string("`") + char(base + n / 26) + char(base + n % 26);
}

void MakeTable(const std::string& path) {
    std::ofstream out(path, std::ios::binary);
    out << "; 1000 codes of two letters, each replaced by two accented letters\r\n";
    for (int entry = 0; entry < kTableEntries; ++entry) {
        out << Code(entry) << ' ' << char(0xE0 + entry % 32) << char(0xC0 + entry % 23) << "\r\n";
    }
}

// Lines of 70 bytes and CR LF. With codes, every group of 10 bytes starts with a backtick and
// two letters, a code of the table nine times in ten.
void MakeText(const std::string& path, std::size_t bytes, bool withCodes) {
    std::mt19937 random(7);
    std::string chunk;
    while (chunk.size() < (1u << 20)) {
        for (int group = 0; group < 7; ++group) {
            std::string g;
            if (withCodes) {
                g = random() % 10 == 0 ? std::string("`9z") : Code(int(random() % kTableEntries));
            }
            while (g.size() < 10) g += char('a' + random() % 26);
            chunk += g;
        }
        chunk += "\r\n";
    }
    std::ofstream out(path, std::ios::binary);
    for (std::size_t written = 0; written < bytes; written += chunk.size()) out << chunk;
}

bool SameBytes(const std::string& a, const std::string& b) {
    std::ifstream x(a, std::ios::binary), y(b, std::ios::binary);
    std::vector<char> bx(1 << 20), by(1 << 20);
    for (;;) {
        x.read(bx.data(), bx.size());
        y.read(by.data(), by.size());
        if (x.gcount() != y.gcount()) return false;
        if (x.gcount() == 0) return true;
        if (std::memcmp(bx.data(), by.data(), std::size_t(x.gcount())) != 0) return false;
    }
}

struct Setup {
    fs::path folder;
    std::string share;    // the built configuration and voice
    std::string program;  // build/bin/mutagraf
};

Args ProgramEnv(const Setup& s, const std::string& keys, const std::string& audioLog = "") {
    Args env = {"KELMAR_BACKEND=headless", "KELMAR_WINDIR=" + s.share, "KELMAR_KEYS=" + keys};
    if (!audioLog.empty()) env.push_back("KELMAR_AUDIO_LOG=" + audioLog);
    return env;
}

std::string WriteKeys(const Setup& s, const std::string& name, const Args& answers) {
    const std::string path = (s.folder / name).string();
    std::ofstream out(path);
    for (const std::string& a : answers) out << "text " << a << "\nkey Enter\n";
    return path;
}

std::string EscKeys(const Setup& s) {
    const std::string path = (s.folder / "esc.keys").string();
    std::ofstream(path) << "key Esc\n";
    return path;
}

bool LogHasBlock(const std::string& log) {
    std::ifstream in(log);
    const std::string text((std::istreambuf_iterator<char>(in)), {});
    return text.find("block ") != std::string::npos;
}

// From the fork to the first "block" line of the audio log, polled every 50 microseconds.
double SecondsToFirstBlock(const Setup& s) {
    const std::string log = (s.folder / "audio.log").string();
    fs::remove(log);
    const auto start = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) ExecChild({s.program}, "", "/dev/null", ProgramEnv(s, EscKeys(s), log));
    bool ended = false;
    while (!LogHasBlock(log)) {
        if (ended) return -1;  // the program ended without a sound
        ended = ::waitpid(pid, nullptr, WNOHANG) == pid;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    if (!ended) ::waitpid(pid, nullptr, 0);
    return seconds;
}

void Report(const char* name, const Run& r, double bytes, const Run& reference) {
    std::printf("  %-30s %7.3f s %8.1f MB/s  x%5.2f   cpu %6.3f s  x%5.2f   peak %5.1f MB%s\n",
                name, r.seconds, bytes / r.seconds / 1e6, r.seconds / reference.seconds,
                r.cpuSeconds, r.cpuSeconds / reference.cpuSeconds, r.peakKb / 1024.0,
                r.status == 0 ? "" : "   FAILED");
}

void MeasureCase(const Setup& s, const char* title, bool withCodes, std::size_t bytes) {
    const std::string in = (s.folder / (withCodes ? "codes.txt" : "plain.txt")).string();
    const std::string out = (s.folder / "out.txt").string();
    MakeText(in, bytes, withCodes);
    const double size = double(fs::file_size(in));
    const std::string keys =
        WriteKeys(s, "convert.keys", {in, out, (s.folder / "table.amb").string()});
    const Run cat = Best({"cat", in}, "", out);
    const Run synced =
        Best({"dd", "if=" + in, "of=" + out, "bs=256k", "conv=fsync", "status=none"}, "", "");
    const Run sed = Best({"sed", "y/abc/xyz/", in}, "", out);
    const Run tr = Best({"tr", "abc", "xyz"}, in, out);
    // cat and tr left a file of that name: mutagraf replaces it, syncing before the rename.
    const Run ours = Best({s.program}, "", "/dev/null", ProgramEnv(s, keys));
    const Run fresh = Best({s.program}, "", "/dev/null", ProgramEnv(s, keys), out);
    std::printf(
        "(%s) %.0f MB; best of %d runs, wall time and cpu time (user + system); "
        "x = over cat's\n",
        title, size / 1e6, kRounds);
    Report("cat FILE > OUT", cat, size, cat);
    Report("dd conv=fsync (synced copy)", synced, size, cat);
    Report("sed 'y/abc/xyz/'", sed, size, cat);
    Report("tr abc xyz", tr, size, cat);
    Report("mutagraf, replacing a file", ours, size, cat);
    Report("mutagraf, a new file", fresh, size, cat);
    std::printf("  mutagraf replacing over: synced copy %.2f\n", ours.seconds / synced.seconds);
    std::printf(
        "  mutagraf new file over: cat %.2f (cpu %.2f), tr %.2f (cpu %.2f), sed %.2f (cpu %.2f)\n",
        fresh.seconds / cat.seconds, fresh.cpuSeconds / cat.cpuSeconds, fresh.seconds / tr.seconds,
        fresh.cpuSeconds / tr.cpuSeconds, fresh.seconds / sed.seconds,
        fresh.cpuSeconds / sed.cpuSeconds);
    std::printf("  goals: (a) within 1.5 times cat; (b) at most tr's and sed's time\n");
    if (!withCodes) {
        std::printf("  output identical to the input (CR LF text, no code): %s\n",
                    SameBytes(in, out) ? "yes" : "NO");
    }
    fs::remove(in);
    fs::remove(out);
}

}  // namespace

int main() {
    const char* mb = std::getenv("MUTAGRAF_BENCH_MB");
    const std::size_t bytes = std::size_t(mb ? std::atol(mb) : 100) * 1000 * 1000;
    Setup s;
    const fs::path bin = fs::path(plat::ProgramPath()).parent_path();
    s.program = (bin / "mutagraf").string();
    s.share = (bin.parent_path() / "share" / "kelmar").string();
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/mutagraf_bench.XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::perror("mutagraf_speed: temporary folder");
        return 1;
    }
    s.folder = pattern;
    MakeTable((s.folder / "table.amb").string());

    const Run idle = Best({s.program}, "", "/dev/null", ProgramEnv(s, EscKeys(s)));
    std::printf("mutagraf started and ended (Esc at the first question): %.3f s, peak %.1f MB\n",
                idle.seconds, idle.peakKb / 1024.0);
    std::vector<double> first;
    for (int i = 0; i < 5; ++i) first.push_back(SecondsToFirstBlock(s));
    std::sort(first.begin(), first.end());
    std::printf("start to the first block of the first prompt (median of 5): %.1f ms\n",
                first[2] * 1000);
    MeasureCase(s, "a: no backtick", false, bytes);
    MeasureCase(s, "b: a backtick every 10 bytes", true, bytes);
    fs::remove_all(s.folder);
    return 0;
}
