// Speed of the diphone voice, with the shipped rules and unit database:
//  - text to phoneme strings (TextToPhonemes), in words per second;
//  - the assembly of SpeakPhonemes: seconds of sound made per second of processor time, that
//    is, how many times faster than real time. Goal: at least 200 times.
// The sound goes to the headless device, where a block is done as soon as it is handed over,
// so what is timed is the assembly and not the playing.
//
//   diphone_speed [share folder] [speed level 1-5]   (default, or "": the data built next to this
//                                                     program, level 3)
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/files.h"
#include "platform/os/profile.h"
#include "programs/units.h"
#include "tradutor/diphone.h"
#include "tradutor/rules.h"

namespace {

constexpr int kSampleRate = 11025;

// Everyday Brazilian text (Windows-1252), without digits: numbers take another road.
const char* const kSentences[] = {
    "O senhor Silva chegou ontem \xE0 noite e disse que o pre\xE7o do p\xE3o subiu outra vez.",
    "A reuni\xE3o come\xE7"
    "a \xE0s duas horas na avenida principal, perto da esta\xE7\xE3o.",
    "Voc\xEA j\xE1 leu o cap\xEDtulo sobre a hist\xF3ria do Brasil colonial?",
    "As crian\xE7"
    "as brincavam na pra\xE7"
    "a enquanto os p\xE1ssaros cantavam nas \xE1rvores.",
    "N\xE3o esque\xE7"
    "a de ligar para a doutora Ana antes das cinco; ela espera sua resposta!",
    "Quando a chuva passou, todos sa\xEDram para ver o arco-\xEDris sobre a cidade.",
    "Ela comprou leite, caf\xE9, queijo e frutas na feira de s\xE1"
    "bado de manh\xE3.",
    "O computador fala cada letra que o usu\xE1rio digita e l\xEA a linha inteira quando ele "
    "pede.",
    "Os alunos da escola estadual aprenderam a usar o teclado sem olhar para a tela.",
    "Amanh\xE3 a previs\xE3o \xE9 de sol forte pela manh\xE3 e chuva r\xE1pida no fim da "
    "tarde.",
    "A biblioteca municipal recebeu novos livros falados e um acervo de jornais antigos.",
    "Depois do almo\xE7o, o grupo seguiu pela estrada de terra at\xE9 a cachoeira.",
};

std::size_t CountWords(const std::string& text) {
    std::size_t words = 0;
    bool inWord = false;
    for (char c : text) {
        const bool blank = c == ' ';
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words;
}

std::string DefaultShareFolder() {
    const std::string program = plat::ProgramPath();
    return program.substr(0, program.find_last_of('/')) + "/../share/kelmar";
}

double CpuSeconds() {
    return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

// The timing values of a speed level, as the configuration gives them.
int LevelSetting(const std::string& key, int level) {
    const std::string value =
        plat::GetProfileString("SINTETIZADOR", key + std::to_string(level), "0", 16, "KELMAR.INI");
    return std::atoi(value.c_str());
}

// Samples the device was handed, from the headless device's log of blocks.
long long LoggedSamples(const std::string& log) {
    std::ifstream in(log);
    long long samples = 0;
    std::string line;
    while (std::getline(in, line)) {
        if (line.rfind("block ", 0) == 0) samples += std::atoll(line.c_str() + 6);
    }
    return samples;
}

void MeasureTextToPhonemes(const std::vector<std::string>& sentences) {
    std::vector<std::string> text;
    std::size_t words = 0;
    while (words < 200000) {
        for (const std::string& sentence : sentences) {
            text.push_back(sentence);
            words += CountWords(sentence);
        }
    }
    std::size_t characters = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const std::string& sentence : text) characters += TextToPhonemes(sentence).size();
    const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    std::printf("text to phonemes: %zu words, %zu phoneme characters, %.3f s\n", words, characters,
                elapsed.count());
    std::printf("text to phonemes: %.0f words per second\n",
                static_cast<double>(words) / elapsed.count());
}

void MeasureAssembly(const std::vector<std::string>& sentences) {
    std::vector<std::string> phonemes;
    for (const std::string& sentence : sentences) phonemes.push_back(TextToPhonemes(sentence));

    // One pass with the device's log on tells how long the sound of a pass is.
    const std::string log = "/tmp/diphone_speed_" + std::to_string(std::time(nullptr)) + ".log";
    std::remove(log.c_str());
    ::setenv("KELMAR_AUDIO_LOG", log.c_str(), 1);
    for (const std::string& p : phonemes) SpeakPhonemes(p, 0);
    ::unsetenv("KELMAR_AUDIO_LOG");
    const long long samplesPerPass = LoggedSamples(log);
    std::remove(log.c_str());
    if (samplesPerPass <= 0) {
        std::fprintf(stderr, "diphone_speed: the voice made no sound\n");
        std::exit(1);
    }

    int passes = 0;
    const double start = CpuSeconds();
    double cpu = 0;
    while (cpu < 3.0 || passes < 5) {
        for (const std::string& p : phonemes) SpeakPhonemes(p, 0);
        ++passes;
        cpu = CpuSeconds() - start;
    }
    const double audio = static_cast<double>(samplesPerPass) * passes / kSampleRate;
    std::printf("assembly: %d passes, %.1f s of sound in %.3f s of processor time\n", passes, audio,
                cpu);
    std::printf("assembly: %.0f times faster than real time (goal 200)\n", audio / cpu);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string share = argc > 1 && *argv[1] ? argv[1] : DefaultShareFolder();
    const int level = argc > 2 ? std::atoi(argv[2]) : 3;
    if (level < 1 || level > 5) {
        std::fprintf(stderr, "diphone_speed: the speed level is a number from 1 to 5\n");
        return 2;
    }
    ::setenv("KELMAR_BACKEND", "headless", 1);
    ::setenv("KELMAR_WINDIR", share.c_str(), 1);
    ::unsetenv("KELMAR_KEYS");
    ::unsetenv("KELMAR_AUDIO_CAPTURE");
    StartUnits();
    DiphoneDatabaseName() = "DIFONES" + std::to_string(level);
    SetDiphoneTiming(LevelSetting("CORTEFON", level), LevelSetting("SOBRAFON", level),
                     LevelSetting("INTERPAL", level));
    if (const int code = StartDiphoneSynth(); code != 0) {
        std::fprintf(stderr, "diphone_speed: the voice in %s does not start (code %d)\n",
                     share.c_str(), code);
        return 1;
    }
    const std::vector<std::string> sentences(std::begin(kSentences), std::end(kSentences));
    std::printf("diphone voice, level %d, data in %s\n", level, share.c_str());
    MeasureTextToPhonemes(sentences);
    MeasureAssembly(sentences);
    CloseDiphoneSynth();
    return 0;
}
