// How loud each voice speaks one fixed text, and the recordings beside them: a user who switches
// voices, or hears prompts between texts, should not have to reach for the volume. For each
// voice `kelmar-speak` says the text on the headless device with its capture on; the speech level
// is the RMS over the 20 ms frames louder than -45 dBFS (the pauses left out), in dBFS; samples at
// full scale are counted as clipped. The recordings are every prompt and character recording
// of the shipped data, taken the same way. The figure to watch is the spread: the loudest
// level less the quietest.
//
//   voice_loudness [share folder]   (default: the data built next to this program)
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/files.h"

namespace {

namespace fs = std::filesystem;

constexpr char kText[] =
    "Bom dia. O senhor Silva chegou ontem \xC3\xA0 noite e disse que o pre\xC3\xA7o subiu em "
    "mar\xC3\xA7o. Voc\xC3\xAA j\xC3\xA1 leu o cap\xC3\xADtulo? Amanh\xC3\xA3 "
    "conversamos com calma.";
constexpr double kFrameSeconds = 0.02;
constexpr double kActiveDb = -45;

struct Level {
    double energy = 0;  // sum of the active frames' mean squares
    std::size_t frames = 0;
    std::size_t clipped = 0;
    double peak = 0;
    void Add(const Level& o) {
        energy += o.energy;
        frames += o.frames;
        clipped += o.clipped;
        peak = std::max(peak, o.peak);
    }
    double Db() const { return frames ? 10 * std::log10(energy / frames) : -99; }
};

std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
    return v;
}

// The samples of a RIFF/WAVE file as -1..1, with their rate; empty when it is none.
std::vector<double> Samples(const fs::path& path, int& rate) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> b((std::istreambuf_iterator<char>(in)), {});
    std::vector<double> x;
    if (b.size() < 44 || std::string(b.begin(), b.begin() + 4) != "RIFF") return x;
    std::size_t at = 12;
    int bits = 0;
    while (at + 8 <= b.size()) {
        const std::string id(b.begin() + at, b.begin() + at + 4);
        const std::size_t size = Le(b, at + 4, 4);
        if (id == "fmt ") {
            rate = static_cast<int>(Le(b, at + 12, 4));
            bits = static_cast<int>(Le(b, at + 22, 2));
        } else if (id == "data") {
            const std::size_t end = std::min(b.size(), at + 8 + size);
            for (std::size_t i = at + 8; bits == 8 && i < end; ++i)
                x.push_back((b[i] - 128) / 128.0);
            for (std::size_t i = at + 8; bits == 16 && i + 1 < end; i += 2)
                x.push_back(static_cast<std::int16_t>(Le(b, i, 2)) / 32768.0);
            return x;
        }
        at += 8 + size;
    }
    return x;
}

Level Measure(const std::vector<double>& x, int rate) {
    Level l;
    const std::size_t frame = static_cast<std::size_t>(rate * kFrameSeconds);
    for (std::size_t i = 0; frame > 0 && i + frame <= x.size(); i += frame) {
        double e = 0;
        for (std::size_t k = i; k < i + frame; ++k) e += x[k] * x[k];
        e /= static_cast<double>(frame);
        if (e > std::pow(10.0, kActiveDb / 10)) l.energy += e, ++l.frames;
    }
    for (double v : x) {
        l.peak = std::max(l.peak, std::fabs(v));
        l.clipped += std::fabs(v) >= 32767.0 / 32768.0;
    }
    return l;
}

Level MeasureFile(const fs::path& path) {
    int rate = 0;
    const std::vector<double> x = Samples(path, rate);
    return Measure(x, rate);
}

// The shipped configuration with the external voice `type` ("": the diphone voice).
void WriteIni(const fs::path& share, const fs::path& folder, const std::string& type) {
    std::ifstream in(share / "KELMAR.INI");
    std::ofstream out(folder / "KELMAR.INI");
    for (std::string line; std::getline(in, line);) {
        if (line.rfind("SAPI=", 0) == 0) line = type.empty() ? "SAPI=N" : "SAPI=S";
        if (line.rfind("TIPOSAPI=", 0) == 0 && !type.empty()) line = "TIPOSAPI=" + type;
        out << line << "\n";
    }
}

Level MeasureVoice(const fs::path& bin, const fs::path& share, const fs::path& folder,
                   const std::string& type) {
    WriteIni(share, folder, type);
    const fs::path capture = folder / "heard.wav";
    fs::remove(capture);
    const std::string command = "env KELMAR_BACKEND=headless KELMAR_WINDIR='" + folder.string() +
                                "' KELMAR_AUDIO_CAPTURE='" + capture.string() + "' '" +
                                (bin / "kelmar-speak").string() + "' --text '" + kText +
                                "' >/dev/null 2>&1";
    const int raw = std::system(command.c_str());
    if (!WIFEXITED(raw) || WEXITSTATUS(raw) != 0)
        std::fprintf(stderr, "speak failed (%s)\n", type.c_str());
    return MeasureFile(capture);
}

void Report(const char* name, const Level& l, double& lowest, double& highest) {
    std::printf("%-34s %8.1f %8.1f %8zu %8.1f\n", name, l.Db(),
                l.peak > 0 ? 20 * std::log10(l.peak) : -99.0, l.clipped, l.frames * kFrameSeconds);
    lowest = std::min(lowest, l.Db());
    highest = std::max(highest, l.Db());
}

}  // namespace

int main(int argc, char** argv) {
    const fs::path bin = fs::path(plat::ProgramPath()).parent_path();
    const fs::path share =
        argc > 1 && *argv[1] ? fs::path(argv[1]) : bin / ".." / "share" / "kelmar";
    const fs::path folder =
        fs::temp_directory_path() / ("voice_loudness_" + std::to_string(::getpid()));
    fs::create_directories(folder);
    fs::copy_file(share / "kelmar.reg", folder / "kelmar.reg",
                  fs::copy_options::overwrite_existing);
    std::printf("%-34s %8s %8s %8s %8s\n", "voice (speech level, dBFS)", "RMS", "peak", "clipped",
                "speech s");
    double lowest = 0, highest = -99;
    Report("diphone voice", MeasureVoice(bin, share, folder, ""), lowest, highest);
    Report("natural-prosody engine (3)", MeasureVoice(bin, share, folder, "3"), lowest, highest);
    Report("espeak-ng, SAPI 5 (5)", MeasureVoice(bin, share, folder, "5"), lowest, highest);
    Report("espeak-ng, SAPI 4 (4)", MeasureVoice(bin, share, folder, "4"), lowest, highest);
    for (const char* recordings : {"mutagraf", "letras"}) {
        Level all;
        for (const auto& entry : fs::directory_iterator(share / recordings))
            if (entry.path().extension() == ".wav") all.Add(MeasureFile(entry.path()));
        Report((std::string("recordings in ") + recordings).c_str(), all, lowest, highest);
    }
    std::printf("spread: %.1f dB (the loudest less the quietest)\n", highest - lowest);
    fs::remove_all(folder);
    return 0;
}
