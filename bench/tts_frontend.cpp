// Speed of the Portuguese front end: text to MBROLA lines, in words per second, over a long
// text said one sentence at a time as the engine does. Goal: at least 200 000 words per second.
//
//   tts_frontend [data folder]   (default: the data built next to this program)
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/files.h"
#include "tts/frontend.h"

namespace {

// Sentences of everyday Brazilian text, with numbers, abbreviations, ordinals and punctuation.
const char* const kSentences[] = {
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

std::size_t CountWords(const std::string& text) {
    std::size_t words = 0;
    bool inWord = false;
    for (char c : text) {
        bool blank = c == ' ';
        if (!blank && !inWord) ++words;
        inWord = !blank;
    }
    return words;
}

std::string DefaultFolder() {
    std::string program = plat::ProgramPath();
    return program.substr(0, program.find_last_of('/')) + "/../share/kelmar/tts";
}

}  // namespace

int main(int argc, char** argv) {
    std::string folder = argc > 1 ? argv[1] : DefaultFolder();
    std::string error;
    if (!tts::LoadFrontEnd(tts::FrontEndFilesIn(folder, "portug"), error)) {
        std::fprintf(stderr, "tts_frontend: cannot load the data in %s\n", folder.c_str());
        return 1;
    }
    std::vector<std::string> text;
    std::size_t words = 0;
    while (words < 400000) {
        for (const char* sentence : kSentences) {
            text.emplace_back(sentence);
            words += CountWords(sentence);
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
