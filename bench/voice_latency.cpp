// The external voice through the dispatch, with espeak-ng as engine type 5 on the headless
// backend (samples go to the capture, as a sound card would take them):
//  - from SpeakWithVoiceEngine to the first sample, and from StopVoiceEngine to the last sample
//    written, p50 and p99 over 100 sentences (goals 15 ms and 10 ms);
//  - words per minute at the slowest and the fastest rate, against espeak-ng's own program at
//    its limits (-s 80 and -s 450), measured on the same text in the same run.
//
//   voice_latency
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "crt/crt.h"
#include "platform/sound/voice_stream.h"
#include "programs/units.h"
#include "tradutor/voice_engine.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRate = 22050;  // espeak-ng's

// Everyday Brazilian text (Windows-1252).
const char* const kSentences[] = {
    "O senhor Silva chegou ontem \xE0 noite e disse que o pre\xE7o do p\xE3o subiu outra vez.",
    "Voc\xEA j\xE1 leu o cap\xEDtulo sobre a hist\xF3ria do Brasil colonial?",
    "Quando a chuva passou, todos sa\xEDram para ver o arco-\xEDris sobre a cidade.",
    "A reuni\xE3o come\xE7"
    "a \xE0s duas horas na avenida principal, perto da esta\xE7\xE3o.",
    "Ela comprou leite, caf\xE9, queijo e frutas na feira de s\xE1"
    "bado de manh\xE3.",
};
constexpr int kTrials = 100;

double Ms(Clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Percentile(std::vector<double> values, double p) {
    std::sort(values.begin(), values.end());
    std::size_t at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5);
    return values[at];
}

void WaitUntilIdle() {
    while (VoiceEngineBusy(false)) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// One trial: the time to the first sample, and from the stop to the last sample written.
void Trial(const std::string& text, std::vector<double>& first, std::vector<double>& last) {
    std::uint64_t before = plat::VoiceSamplesWritten();
    Clock::time_point start = Clock::now();
    SpeakWithVoiceEngine(text);
    while (plat::VoiceSamplesWritten() == before) std::this_thread::yield();
    first.push_back(Ms(Clock::now() - start));
    std::this_thread::sleep_for(std::chrono::milliseconds(5));  // it is speaking now
    Clock::time_point stop = Clock::now();
    StopVoiceEngine();
    WaitUntilIdle();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    Clock::time_point lastWrite{std::chrono::nanoseconds(plat::LastVoiceWriteNs())};
    last.push_back(std::max(0.0, Ms(lastWrite - stop)));
}

int WordsOf(const std::string& text) {
    int words = 0;
    bool inWord = false;
    for (char c : text) {
        bool blank = c == ' ';
        words += !blank && !inWord;
        inWord = !blank;
    }
    return words;
}

double WordsPerMinute(int words, std::uint64_t samples) {
    return words / (static_cast<double>(samples) / kRate) * 60.0;
}

// Words per minute of our voice at a SAPI rate, from the samples it wrote for the text.
double VoiceWordsPerMinute(const std::string& text, int sapiRate) {
    CloseVoiceEngine();
    StartVoiceEngine(1, sapiRate, 0, 5);
    std::uint64_t before = plat::VoiceSamplesWritten();
    SpeakWithVoiceEngine(text);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    WaitUntilIdle();
    return WordsPerMinute(WordsOf(text), plat::VoiceSamplesWritten() - before);
}

// The same from espeak-ng's own program at a speed in words per minute.
double EspeakWordsPerMinute(const std::string& utf8Text, int speed) {
    std::filesystem::path wav = std::filesystem::temp_directory_path() / "voice_latency_ref.wav";
    std::string command = "espeak-ng -v pt-br -s " + std::to_string(speed) + " -w '" +
                          wav.string() + "' '" + utf8Text + "'";
    if (std::system(command.c_str()) != 0) return 0;
    std::uintmax_t bytes = std::filesystem::file_size(wav);
    std::filesystem::remove(wav);
    return WordsPerMinute(WordsOf(utf8Text), (bytes - 44) / 2);
}

// The text for the rates, in plain ASCII so that it goes unchanged to espeak-ng's command line.
const char* const kRateText =
    "O senhor Silva chegou ontem a noite e disse que o pao subiu outra vez. Todos sairam para "
    "ver a cidade depois da chuva, e as criancas brincavam na praca enquanto os passaros "
    "cantavam nas arvores do parque.";

}  // namespace

int main() {
    setenv("KELMAR_BACKEND", "headless", 1);
    StartUnits();
    ClearScreen();
    if (!StartVoiceEngine(1, 0, 0, 5)) {
        std::fprintf(stderr, "voice_latency: the espeak-ng voice cannot start\n");
        return 1;
    }
    std::vector<double> first, last;
    for (int i = 0; i < kTrials; ++i) {
        std::string paragraph;
        for (int k = 0; k < 4; ++k) paragraph += std::string(kSentences[(i + k) % 5]) + " ";
        Trial(paragraph, first, last);
    }
    std::printf("speak to first sample: p50 %.2f ms, p99 %.2f ms (goal 15 ms)\n",
                Percentile(first, 0.5), Percentile(first, 0.99));
    std::printf("stop to last sample:   p50 %.2f ms, p99 %.2f ms (goal 10 ms)\n",
                Percentile(last, 0.5), Percentile(last, 0.99));
    double slow = VoiceWordsPerMinute(kRateText, -10), fast = VoiceWordsPerMinute(kRateText, 10);
    double slowRef = EspeakWordsPerMinute(kRateText, 80);
    double fastRef = EspeakWordsPerMinute(kRateText, 450);
    std::printf("rate -10: %.0f words per minute (espeak-ng -s 80: %.0f)\n", slow, slowRef);
    std::printf("rate  10: %.0f words per minute (espeak-ng -s 450: %.0f)\n", fast, fastRef);
    CloseVoiceEngine();
    return 0;
}
