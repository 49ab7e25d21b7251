// Time per byte of the Portuguese front end on one long utterance, from 10 KB to 10 MB, for
// running text, a run of digits and a run of punctuation: text to MBROLA lines as the engine
// makes them, in batches (StreamFrontEnd). Goal: flat time per byte (linear time), and memory
// that does not grow with the lines made. Prints, per kind, the time per input byte at each
// size (processor time), the ratio of the largest to the smallest, and the peak memory of the
// process.
//
//   tts_long_text [largest size in MB, default 10] [data folder]
#include <sys/resource.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "bench/bench_text.h"
#include "platform/os/files.h"
#include "tts/frontend.h"

namespace {

struct Kind {
    const char* name;
    const char* unit;  // repeated to the wanted size
};

const Kind kKinds[] = {
    {"running text",
     "O Sr. Silva chegou ontem \xE0 noite e disse que o pre\xE7o subiu 3,5% em mar\xE7o. "
     "Voc\xEA j\xE1 leu o cap\xEDtulo sobre a hist\xF3ria do Brasil colonial? "},
    {"digits", "7"},
    {"punctuation", ",.;:!?"},
};

std::string Repeated(const std::string& unit, std::size_t size) {
    std::string text;
    text.reserve(size + unit.size());
    while (text.size() < size) text += unit;
    text.resize(size);
    return text;
}

// Seconds to make every MBROLA line of the text, and how many there were.
double TimeOne(const std::string& text, std::size_t& lines) {
    lines = 0;
    double start = bench::CpuSeconds();
    tts::StreamFrontEnd(text, 1.0, 1.0, [&lines](const tts::TextLines& b) {
        lines += b.size();
        return true;
    });
    return bench::CpuSeconds() - start;
}

long PeakMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
    double largestMb = argc > 1 ? std::atof(argv[1]) : 10.0;
    std::string folder = argc > 2 ? argv[2] : bench::TtsDataFolder();
    std::string error;
    if (largestMb <= 0 || !tts::LoadFrontEnd(tts::FrontEndFilesIn(folder, "portug"), error)) {
        std::fprintf(stderr, "tts_long_text: %s\n", largestMb <= 0 ? "bad size" : error.c_str());
        return 1;
    }
    const auto largest = static_cast<std::size_t>(largestMb * 1e6);
    for (const Kind& kind : kKinds) {
        double first = 0;
        double last = 0;
        for (std::size_t size = 10'000; size <= largest; size *= 10) {
            std::string text = Repeated(kind.unit, size);
            std::size_t lines = 0;
            double perByte = TimeOne(text, lines) / static_cast<double>(size) * 1e9;
            if (first == 0) first = perByte;
            last = perByte;
            std::printf("tts long text: %-12s %9zu bytes  %9zu lines  %8.1f ns/byte\n", kind.name,
                        size, lines, perByte);
            std::fflush(stdout);
        }
        std::printf(
            "tts long text: %-12s largest/smallest time per byte %.2f (goal near 1), "
            "peak memory so far %ld MB\n",
            kind.name, last / first, PeakMegabytes());
    }
    return 0;
}
