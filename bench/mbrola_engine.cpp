// Speed of the whole Portuguese engine, text to samples (front end, synthesizer library and
// br4), on a text of over a minute of speech, against espeak-ng writing the same text to a
// file in the same run: the real-time factor of both and their ratio; and how soon the first
// samples of a sentence are ready. Goals: at least 2 times faster than espeak-ng, at least 500
// times faster than real time, first samples within 10 ms.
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
#include "platform/cp1252.h"
#include "platform/files.h"
#include "tts/frontend.h"
#include "tts/mbrola.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRounds = 3;  // the sentences this many times: well over a minute of speech

double Seconds(Clock::duration d) {
    return std::chrono::duration<double>(d).count();
}

// Sentence by sentence, as the engine speaks: front end, lines to the library, samples back.
// Returns the samples made; `firstSample` receives the slowest time to a first sample.
std::size_t Synthesize(const std::vector<std::string>& text, double& firstSample) {
    const tts::MbrolaBinding& m = tts::Mbrola();
    std::vector<short> buffer(16000);
    std::size_t samples = 0;
    firstSample = 0;
    for (const std::string& sentence : text) {
        Clock::time_point start = Clock::now();
        bool first = true;
        tts::FrontEndResult r = tts::RunFrontEnd(sentence, 1.0, 0.8);
        m.reset_MBR();
        for (std::size_t i = 0; i < r.lines.size(); ++i) {
            m.write_MBR((r.lines[i] + "\r\n").c_str());
            if (i + 1 == r.lines.size()) m.flush_MBR();
            int n;
            while ((n = m.read_MBR(buffer.data(), 16000)) > 0) {
                if (first) firstSample = std::max(firstSample, Seconds(Clock::now() - start));
                first = false;
                samples += static_cast<std::size_t>(n);
            }
        }
    }
    return samples;
}

// espeak-ng on the same text, written to a file; its real-time factor, or 0 when it cannot run.
double EspeakRealTimeFactor(const std::vector<std::string>& text) {
    std::string all;
    for (const std::string& s : text) all += plat::Cp1252ToUtf8(s) + "\n";
    std::string input = "/tmp/mbrola_engine_bench.txt", output = "/tmp/mbrola_engine_bench.wav";
    std::ofstream(input) << all;
    std::string command = "espeak-ng -v pt-br -f " + input + " -w " + output + " 2>/dev/null";
    Clock::time_point start = Clock::now();
    int status = std::system(command.c_str());
    double took = Seconds(Clock::now() - start);
    long long bytes = plat::FileSize(output);
    std::remove(input.c_str());
    std::remove(output.c_str());
    if (status != 0 || bytes <= 44) return 0;
    double speech = (bytes - 44) / 2.0 / 22050.0;  // espeak-ng writes 16-bit mono at 22050
    return speech / took;
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : bench::TtsDataFolder();
    std::string error;
    if (!tts::LoadFrontEnd(tts::FrontEndFilesIn(folder, "portug"), error) || !tts::LoadMbrola() ||
        tts::Mbrola().init_MBR((folder + "/br4").c_str()) < 0) {
        std::fprintf(stderr, "mbrola_engine: cannot start the engine with the data in %s\n",
                     folder.c_str());
        return 1;
    }
    tts::Mbrola().setNoError_MBR(1);
    std::vector<std::string> text;
    for (int round = 0; round < kRounds; ++round)
        text.insert(text.end(), std::begin(bench::kTtsSentences), std::end(bench::kTtsSentences));
    double firstSample = 0;
    Synthesize(text, firstSample);  // warm up
    Clock::time_point start = Clock::now();
    std::size_t samples = Synthesize(text, firstSample);
    double took = Seconds(Clock::now() - start);
    double speech = samples / 16000.0;
    double ours = speech / took;
    double theirs = EspeakRealTimeFactor(text);
    std::printf("engine: %.1f s of speech in %.3f s: %.0f times real time (goal 500)\n", speech,
                took, ours);
    std::printf("first samples of a sentence after at most %.2f ms (goal 10)\n",
                firstSample * 1000);
    if (theirs > 0) {
        std::printf(
            "espeak-ng -v pt-br -w: %.0f times real time; ours is %.1f times faster "
            "(goal 2)\n",
            theirs, ours / theirs);
    } else {
        std::printf("espeak-ng could not be run for the comparison\n");
    }
    tts::Mbrola().close_MBR();
    tts::UnloadMbrola();
    return 0;
}
