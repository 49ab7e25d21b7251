// Speed of the whole Portuguese engine, text to samples (front end, synthesizer library and
// br4), on a text of over a minute of speech, against espeak-ng writing the same text to a
// file in the same run: the real-time factor of both and their ratio; and how soon the first
// piece of sound of a sentence is ready for the wave output, and that of a long text. Goals: at
// least 2 times faster than espeak-ng, at least 500 times faster than real time, first piece
// within 10 ms.
//
//   mbrola_engine [data folder]   (default: the data built next to this program)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "bench/bench_text.h"
#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "tts/frontend.h"
#include "tts/norea.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 10;  // the sentences this many times: some nine minutes of speech

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

struct Run {
    std::size_t samples = 0;
    std::vector<double> firstPiece;  // from each text to its first piece of sound, sorted

    double Median() const { return firstPiece[firstPiece.size() / 2]; }
    double Slowest() const { return firstPiece.back(); }
};

// Texts through the engine as SpeakNorea speaks them (front end streamed to the synthesizer
// library, samples gathered into half-second pieces), the pieces counted instead of played.
Run Synthesize(const std::vector<std::string>& texts) {
    Run run;
    for (const std::string& text : texts) {
        Clock::time_point start = Clock::now();
        bool first = true;
        tts::SynthesizeNorea(text, [&](std::uint8_t*, std::size_t bytes) {
            if (first) run.firstPiece.push_back(Seconds(Clock::now() - start));
            first = false;
            run.samples += (bytes - tts::kWaveHeaderBytes) / 2;
            return true;
        });
    }
    std::sort(run.firstPiece.begin(), run.firstPiece.end());
    return run;
}

struct Espeak {
    double realTime = 0;  // 0 when it cannot run
    double cpu = 0;       // its processor seconds
};

// espeak-ng on the same text, written to a file.
Espeak EspeakRun(const std::vector<std::string>& text) {
    std::string all;
    for (const std::string& s : text) all += plat::Cp1252ToUtf8(s) + "\n";
    std::string input = "/tmp/mbrola_engine_bench.txt", output = "/tmp/mbrola_engine_bench.wav";
    std::ofstream(input) << all;
    std::string command = "espeak-ng -v pt-br -f " + input + " -w " + output + " 2>/dev/null";
    double cpuBefore = bench::ChildCpuSeconds();
    Clock::time_point start = Clock::now();
    int status = std::system(command.c_str());
    double took = Seconds(Clock::now() - start);
    Espeak run;
    run.cpu = bench::ChildCpuSeconds() - cpuBefore;
    long long bytes = plat::FileSize(output);
    std::remove(input.c_str());
    std::remove(output.c_str());
    if (status != 0 || bytes <= 44) return run;
    double speech = (bytes - 44) / 2.0 / 22050.0;  // espeak-ng writes 16-bit mono at 22050
    run.realTime = speech / took;
    return run;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : bench::TtsDataFolder();
    tts::FrontEndFiles f = tts::FrontEndFilesIn(folder, "portug");
    if (!tts::StartNorea(folder + "/br4", f.rules, f.exceptions, f.abbreviations, f.prosody,
                         f.diphones)) {
        std::fprintf(stderr, "mbrola_engine: cannot start the engine with the data in %s\n",
                     folder.c_str());
        return 1;
    }
    tts::SetNoreaFactors(0.8, 1.0);
    std::vector<std::string> text;
    for (int round = 0; round < kRounds; ++round)
        text.insert(text.end(), std::begin(bench::kTtsSentences), std::end(bench::kTtsSentences));
    Synthesize(text);  // warm up
    double cpuStart = bench::CpuSeconds();
    Clock::time_point start = Clock::now();
    Run sentences = Synthesize(text);
    double took = Seconds(Clock::now() - start);
    double cpu = bench::CpuSeconds() - cpuStart;
    double speech = static_cast<double>(sentences.samples) / 16000.0;
    double ours = speech / took;
    std::string whole;
    for (const std::string& sentence : text) whole += sentence + " ";
    Run oneText = Synthesize({whole});
    Espeak theirs = EspeakRun(text);
    std::printf(
        "engine: %.1f s of speech in %.3f s: %.0f times real time (goal 500); in "
        "processor time (%.3f s) %.0f times\n",
        speech, took, ours, cpu, speech / cpu);
    std::printf(
        "first piece of sound of a sentence after %.2f ms (median), %.2f ms (slowest; "
        "goal 10); of the %zu sentences as one text after %.2f ms\n",
        sentences.Median() * 1000, sentences.Slowest() * 1000, text.size(),
        oneText.Slowest() * 1000);
    if (theirs.realTime > 0) {
        std::printf(
            "espeak-ng -v pt-br -w: %.0f times real time (%.3f s of processor); ours is %.1f "
            "times faster, %.1f times in processor time (goal 2)\n",
            theirs.realTime, theirs.cpu, ours / theirs.realTime, theirs.cpu / cpu);
    } else {
        std::printf("espeak-ng could not be run for the comparison\n");
    }
    tts::CloseNorea();
    return 0;
}
