// Speed of the Portuguese front end: text to MBROLA lines, in words per second, over a long
// text said one sentence at a time, both as the engine runs it (streamed) and keeping every
// list (as the tests compare the stages). Processor time. Goal: at least 300 000 words per
// second.
//
//   tts_frontend [data folder] [words]   (default: the data built next to this program, 400 000)
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "bench/bench_text.h"
#include "platform/os/files.h"
#include "tts/frontend.h"

namespace {

// Words per second of `run` over every sentence; `lines` receives the lines made.
template <typename Run>
double WordsPerSecond(const std::vector<std::string>& text, std::size_t words, Run run,
                      std::size_t& lines) {
    lines = 0;
    double start = bench::CpuSeconds();
    for (const std::string& sentence : text) lines += run(sentence);
    return static_cast<double>(words) / (bench::CpuSeconds() - start);
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : bench::TtsDataFolder();
    std::string error;
    if (!tts::LoadFrontEnd(tts::FrontEndFilesIn(folder, "portug"), error)) {
        std::fprintf(stderr, "tts_frontend: cannot load the data in %s\n", folder.c_str());
        return 1;
    }
    const std::size_t wanted = argc > 2 ? std::strtoul(argv[2], nullptr, 10) : 400000;
    std::vector<std::string> text;
    std::size_t words = 0;
    while (words < wanted) {
        for (const char* sentence : bench::kTtsSentences) {
            text.emplace_back(sentence);
            words += bench::CountWords(sentence);
        }
    }
    auto streamed = [](const std::string& sentence) {
        std::size_t lines = 0;
        tts::StreamFrontEnd(sentence, 1.0, 1.0, [&lines](const tts::TextLines& batch) {
            lines += batch.size();
            return true;
        });
        return lines;
    };
    auto lists = [](const std::string& sentence) {
        return tts::RunFrontEnd(sentence, 1.0, 1.0).lines.size();
    };
    std::size_t lines = 0;
    double engine = WordsPerSecond(text, words, streamed, lines);
    std::printf("tts front end: %zu words in %zu sentences, %zu MBROLA lines\n", words, text.size(),
                lines);
    std::printf(
        "tts front end: %.0f words per second streamed, as the engine runs it (goal "
        "300000)\n",
        engine);
    double kept = WordsPerSecond(text, words, lists, lines);
    std::printf("tts front end: %.0f words per second keeping every list\n", kept);
    return 0;
}
