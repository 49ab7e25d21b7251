// Time per byte of the text-to-speech front end on long single utterances: a run of digits, a
// run of punctuation and ordinary text, each at 10 KB, 100 KB and 1 MB. Flat figures mean time
// linear in the length of the text.
//
//   tts_long_input [data folder]   (default: the data built next to this program)
#include <chrono>
#include <cstdio>
#include <string>

#include "bench/bench_text.h"
#include "platform/files.h"
#include "tts/frontend.h"

namespace {

std::string Repeat(const std::string& unit, std::size_t bytes) {
    std::string out;
    while (out.size() < bytes) out += unit;
    out.resize(bytes);
    return out;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : bench::TtsDataFolder();
    std::string error;
    if (!tts::LoadFrontEnd(tts::FrontEndFilesIn(folder, "portug"), error)) {
        std::fprintf(stderr, "tts_long_input: cannot load the data in %s\n", folder.c_str());
        return 1;
    }
    const std::pair<const char*, std::string> kinds[] = {
        {"digits", "1234567890"},
        {"punctuation", ",;:!?()"},
        {"text", "a casa do menino fica perto da escola, "},
    };
    for (const auto& [name, unit] : kinds) {
        for (std::size_t bytes : {10000u, 100000u, 1000000u}) {
            std::string text = Repeat(unit, bytes);
            auto start = std::chrono::steady_clock::now();
            tts::FrontEndResult r = tts::RunFrontEnd(text, 1.0, 1.0);
            double took =
                std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            std::printf("%-12s %8zu bytes: %7.3f s, %6.2f us a byte (%zu lines)\n", name, bytes,
                        took, took * 1e6 / bytes, r.lines.size());
        }
    }
    return 0;
}
