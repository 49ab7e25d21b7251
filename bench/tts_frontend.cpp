// Speed of the Portuguese front end: text to MBROLA lines, in words per second, over a long
// text said one sentence at a time as the engine does. Goal: at least 200 000 words per second.
//
//   tts_frontend [data folder]   (default: the data built next to this program)
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "bench/bench_text.h"
#include "platform/files.h"
#include "tts/frontend.h"

namespace {}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : bench::TtsDataFolder();
    std::string error;
    if (!tts::LoadFrontEnd(tts::FrontEndFilesIn(folder, "portug"), error)) {
        std::fprintf(stderr, "tts_frontend: cannot load the data in %s\n", folder.c_str());
        return 1;
    }
    std::vector<std::string> text;
    std::size_t words = 0;
    while (words < 400000) {
        for (const char* sentence : bench::kTtsSentences) {
            text.emplace_back(sentence);
            words += bench::CountWords(sentence);
        }
    }
    std::size_t lines = 0;
    auto start = std::chrono::steady_clock::now();
    for (const std::string& sentence : text)
        lines += tts::RunFrontEnd(sentence, 1.0, 1.0).lines.size();
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("tts front end: %zu words in %zu sentences, %zu MBROLA lines, %.3f s\n", words,
                text.size(), lines, elapsed.count());
    std::printf("tts front end: %.0f words per second (goal 200000)\n",
                static_cast<double>(words) / elapsed.count());
    return 0;
}
