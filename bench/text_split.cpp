// Cost of cutting a long text into the pieces SpeakText speaks (runs of words, numbers, symbols
// and punctuation), without sound: the stage that runs before every piece is said.
#include <chrono>
#include <cstdio>
#include <string>

#include "speech/speech.h"

namespace {

using Clock = std::chrono::steady_clock;

// About a megabyte of the kind of text a user has read: prose with accents, numbers, dates,
// hyphenated words, web addresses, lists and rows of symbols.
std::string LongText() {
    const char* paragraphs[] = {
        "A reuni\xE3o de 12-03-2024 come\xE7ou \xE0s 9 horas, com 37 pessoas; o guarda-chuva "
        "ficou na sala 204. ",
        "Veja www.exemplo.com.br ou http://portal.gov.br/servicos para saber mais: s\xE3o 1234567 "
        "registros! ",
        "Pre\xE7o: R$ 1.250,00 (mil duzentos e cinquenta reais) - pagamento em 3 vezes. ",
        "***** Aten\xE7\xE3o ***** leia o arquivo leiame.txt antes de come\xE7\x61r, por favor. ",
        "O n\xFAmero 007 n\xE3o \xE9 o mesmo que -5 nem que 100; diga \"sim\" ou 'n\xE3o'.\t",
    };
    std::string text;
    while (text.size() < (1u << 20))
        for (const char* p : paragraphs) text += p;
    return text;
}

}  // namespace

int main() {
    const std::string text = LongText();
    std::size_t pieces = 0;
    const int rounds = 20;
    auto start = Clock::now();
    for (int r = 0; r < rounds; ++r) {
        TextSplitter split;
        StartTextSplitter(split, text);
        SpeechPiece piece;
        while (NextSpeechPiece(split, piece)) ++pieces;
    }
    double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    double bytes = static_cast<double>(text.size()) * rounds;
    std::printf("SpeakText splitting: %.1f MB/s, %.0f ns per piece (%zu pieces in %zu bytes)\n",
                bytes / seconds / 1e6, seconds * 1e9 / static_cast<double>(pieces), pieces / rounds,
                text.size());
    return 0;
}
