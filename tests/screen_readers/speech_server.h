// What the tests beside screen readers share: a speech-dispatcher configuration folder of the
// test's own naming both Debian's espeak-ng module and our built sd_kelmar, and the reading of
// the files the servers write.
#pragma once
#include <signal.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/platform/servers.h"

namespace screenreaders {

inline std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream all;
    all << in.rdbuf();
    return all.str();
}

// speechd.conf in `conf`, logging every message queued (level 5 names each with its text) to
// `logDir`, sound to PulseAudio, `module` the default.
inline void WriteSpeechdConf(const std::string& conf, const std::string& logDir,
                             const std::string& module) {
    std::filesystem::create_directories(conf + "/modules");
    std::filesystem::create_directories(logDir);
    std::ofstream(conf + "/speechd.conf")
        << "LogLevel 5\nLogDir " << servers::Quote(logDir) << "\n"
        << "AudioOutputMethod \"pulse\"\n"
        << "AddModule \"espeak-ng\" \"sd_espeak-ng\" \"espeak-ng.conf\"\n"
        << "AddModule \"kelmar\" \"" << std::getenv("KELMAR_BIN_DIR")
        << "/sd_kelmar\" \"kelmar.conf\"\n"
        << "DefaultModule " << module << "\nDefaultLanguage \"pt-BR\"\n";
    std::ofstream(conf + "/modules/kelmar.conf")
        << "KelmarConfigFolder \"" << std::getenv("KELMAR_SHARE_DIR") << "\"\n";
}

// Seconds of loud samples in a recording of the null sink (16-bit, 22050 a second).
inline double SecondsLoud(const std::string& raw) {
    std::ifstream in(raw, std::ios::binary);
    std::int16_t sample;
    std::size_t loud = 0;
    while (in.read(reinterpret_cast<char*>(&sample), 2))
        if (std::abs(int{sample}) > 500) ++loud;
    return static_cast<double>(loud) / 22050.0;
}

// Ends, by their ids, the processes that descend from `root` (not `root` itself): a screen
// reader started in a terminal outlives the terminal's end.
inline void EndDescendants(int root) {
    std::vector<int> family{root};
    for (std::size_t i = 0; i < family.size(); ++i) {
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const int pid = std::atoi(entry.path().filename().c_str());
            if (pid <= 1) continue;
            const std::string stat = ReadFile(entry.path().string() + "/stat");
            const std::size_t close = stat.rfind(')');
            if (close == std::string::npos) continue;
            int parent = 0;
            char state = 0;
            if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2 &&
                parent == family[i])
                family.push_back(pid);
        }
    }
    for (std::size_t i = 1; i < family.size(); ++i) ::kill(family[i], SIGTERM);
    servers::WaitFor(
        [&] {
            for (std::size_t i = 1; i < family.size(); ++i)
                if (::kill(family[i], 0) == 0 &&
                    ReadFile("/proc/" + std::to_string(family[i]) + "/stat").find(") Z") ==
                        std::string::npos)
                    return false;
            return true;
        },
        10000);
    for (std::size_t i = 1; i < family.size(); ++i) ::kill(family[i], SIGKILL);
}

}  // namespace screenreaders
