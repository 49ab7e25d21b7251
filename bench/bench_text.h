// What the benchmarks of the speech stack share: sentences of everyday Brazilian text (with
// numbers, abbreviations, ordinals and punctuation; Windows-1252), counting words, and the
// text-to-speech data built next to the programs.
#pragma once
#include <sys/resource.h>

#include <cstddef>
#include <ctime>
#include <string>

#include "platform/os/files.h"

namespace bench {

inline const char* const kTtsSentences[] = {
    "O Sr. Silva chegou ontem \xE0 noite e disse que o pre\xE7o subiu 3,5% em mar\xE7o.",
    "A reuni\xE3o come\xE7"
    "a \xE0s 14 horas na Av. Paulista, 1.578, no 21\xBA andar.",
    "Voc\xEA j\xE1 leu o cap\xEDtulo sobre a hist\xF3ria do Brasil colonial?",
    "As crian\xE7"
    "as brincavam na pra\xE7"
    "a enquanto os p\xE1ssaros cantavam nas \xE1rvores.",
    "Em 2024, foram vendidos 1.250.000 carros, segundo a associa\xE7\xE3o dos fabricantes.",
    "N\xE3o esque\xE7"
    "a de ligar para a Dra. Ana antes das cinco; ela espera sua resposta!",
    "O time ficou em 3\xBA lugar no campeonato, depois de uma campanha dif\xED"
    "cil.",
    "Quando a chuva passou, todos sa\xEDram para ver o arco-\xEDris sobre a cidade.",
    "O documento CPF 123-456 foi entregue na secretaria da escola estadual.",
    "Ela comprou p\xE3o, leite, caf\xE9 e frutas na feira de s\xE1"
    "bado de manh\xE3.",
};

// Words: runs of bytes other than the blank.
inline std::size_t CountWords(const std::string& text) {
    std::size_t words = 0;
    bool inWord = false;
    for (char c : text) {
        bool blank = c == ' ';
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words;
}

// Processor seconds of this process: on a machine shared with other work the wall clock
// measures the others too.
inline double CpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Processor seconds of the finished child processes.
inline double ChildCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    auto seconds = [](const timeval& t) {
        return static_cast<double>(t.tv_sec) + t.tv_usec * 1e-6;
    };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

// The text-to-speech data the build made beside the benchmark programs.
inline std::string TtsDataFolder() {
    std::string program = plat::ProgramPath();
    return program.substr(0, program.find_last_of('/')) + "/../share/kelmar/tts";
}

}  // namespace bench
