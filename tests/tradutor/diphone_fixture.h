// A small voice database written by the tests: every unit is a run of one sample value, so
// the sound assembled tells which units were said and how long each was kept.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tradutor/diphone.h"
#include "tradutor/diphone_stages.h"

namespace diphone_fixture {

namespace fs = std::filesystem;

struct Unit {
    int samples;
    std::uint8_t value;
};

// Values avoid 128 (silence) and 88 to 167 (noise) so that runs are unambiguous.
inline std::map<std::string, Unit> BaseUnits() {
    return {
        {"$A", {500, 30}},    {"$ACIRC", {600, 170}},  {"$AW", {600, 60}},   {"$AWTIL", {800, 80}},
        {"$BO", {500, 180}},  {"$ECIRC", {400, 190}},  {"$KA", {1000, 40}},  {"$KACIRC", {700, 70}},
        {"$KAZ", {1000, 45}}, {"$MAMA", {30000, 200}}, {"$NN", {300, 195}},  {"$RA", {1000, 20}},
        {"$S", {400, 50}},    {"$T", {300, 10}},       {"$UGE", {65535, 7}}, {"$X", {200, 15}},
    };
}

inline void Append16(std::string& out, unsigned v) {
    out += char(v & 0xFF);
    out += char((v >> 8) & 0xFF);
}
inline void Append32(std::string& out, std::uint32_t v) {
    Append16(out, v & 0xFFFF);
    Append16(out, v >> 16);
}

// The ".IND" records, sorted by name in byte order as the binary search needs.
inline void WriteDatabase(const fs::path& base, const std::map<std::string, Unit>& units) {
    std::string index, data;
    for (const auto& [name, unit] : units) {  // std::map orders names bytewise
        std::string record(1, char(name.size()));
        record += name;
        record.resize(9, '\0');
        Append16(record, static_cast<unsigned>(unit.samples));
        Append32(record, static_cast<std::uint32_t>(data.size()));
        index += record;
        data.append(static_cast<std::size_t>(unit.samples), char(unit.value));
    }
    std::ofstream(base.string() + ".IND", std::ios::binary) << index;
    std::ofstream(base.string() + ".DIF", std::ios::binary) << data;
}

inline std::string WaveFile(const std::string& samples, const std::string& extraChunk = "") {
    std::string fmt = "fmt ";
    Append32(fmt, 16);
    Append16(fmt, 1);
    Append16(fmt, 1);
    Append32(fmt, 11025);
    Append32(fmt, 11025);
    Append16(fmt, 1);
    Append16(fmt, 8);
    std::string body = "WAVE" + fmt + extraChunk + "data";
    Append32(body, static_cast<std::uint32_t>(samples.size()));
    body += samples;
    std::string file = "RIFF";
    Append32(file, static_cast<std::uint32_t>(body.size()));
    return file + body;
}

// A complete voice folder: KELMAR.INI, the letters folder and the database folder with the
// rule files. Each call makes a fresh folder and points KELMAR_WINDIR at it.
inline fs::path MakeVoiceFolder(const std::string& tag) {
    static int serial = 0;
    const fs::path root = fs::temp_directory_path() / ("diphone_" + std::to_string(::getpid()) +
                                                       "_" + tag + "_" + std::to_string(++serial));
    fs::remove_all(root);
    fs::create_directories(root / "letras");
    fs::create_directories(root / "difones");
    std::ofstream(root / "KELMAR.INI") << "[TRADUTOR]\ndirLetras=" << (root / "letras").string()
                                       << "/\nDIRDIFONES=" << (root / "difones").string() << "\n";
    WriteDatabase(root / "difones" / "DIFONES2", BaseUnits());
    auto withKaza = BaseUnits();
    withKaza["$KAZA"] = {1200, 47};
    WriteDatabase(root / "difones" / "DIFONES3", withKaza);
    std::ofstream(root / "difones" / "regras.rgr") << "(A)=a\n";
    std::ofstream(root / "difones" / "portug.exc") << "";
    std::ofstream(root / "letras" / "_97.wav", std::ios::binary)
        << WaveFile(std::string(250, char(220)));
    std::ofstream(root / "letras" / "_44.wav", std::ios::binary)
        << WaveFile(std::string(260, char(230)), "LIST" + std::string("\x04\0\0\0abcd", 8));
    ::setenv("KELMAR_WINDIR", root.c_str(), 1);
    return root;
}

using Runs = std::vector<std::pair<int, int>>;  // sample value, how many in a row

inline Runs RunsOf(const std::uint8_t* samples, std::size_t count) {
    Runs runs;
    for (std::size_t i = 0; i < count; ++i) {
        if (!runs.empty() && runs.back().first == samples[i]) {
            ++runs.back().second;
        } else {
            runs.emplace_back(samples[i], 1);
        }
    }
    return runs;
}

inline Runs PendingRuns() {
    const auto samples = PendingSpeechSamples();
    return RunsOf(samples.data(), samples.size());
}

}  // namespace diphone_fixture
