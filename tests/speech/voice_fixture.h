// A small voice made by the tests: character recordings, "_" prompts, number words and DTMF
// tones as short 8-bit wave files, a diphone database and rule file that say nothing (but are
// enough for the synthesizer to start), and the KELMAR.INI that names them.
#pragma once
#include <string>
#include <vector>

#include "speech_fixture.h"

namespace speechtest {

// Number words get sizes from 300 up, in this order, so that a block tells which word it is.
inline const std::vector<std::string>& NumberWordNames() {
    static const std::vector<std::string> names{"_zero",  "_um",    "_dois", "_tres", "_quatro",
                                                "_cinco", "_seis",  "_sete", "_oito", "_nove",
                                                "_cem",   "_cento", "_e",    "_mil"};
    return names;
}

inline std::size_t NumberWordSize(const std::string& name) {
    const auto& names = NumberWordNames();
    for (std::size_t i = 0; i < names.size(); ++i)
        if (names[i] == name) return 300 + i;
    return 0;
}

// The folder holding letras/, difones/ and prompts/, and KELMAR.INI text for it (level 3).
inline std::string MakeTestVoice(const fs::path& folder, const std::string& extraIni = "") {
    fs::path letters = folder / "letras";
    fs::path diphones = folder / "difones";
    fs::create_directories(letters);
    fs::create_directories(diphones);
    fs::create_directories(folder / "prompts");
    for (int code = 32; code < 256; ++code)
        WriteBytes(letters / ("_" + std::to_string(code) + ".wav"), WaveImage(Samples(120)));
    for (const std::string& name : NumberWordNames())
        WriteBytes(letters / (name + ".wav"), WaveImage(Samples(NumberWordSize(name))));
    for (const char* name : {"_MENOS", "_DEL"})
        WriteBytes(letters / (std::string(name) + ".wav"), WaveImage(Samples(150)));
    for (const char* key : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "X", "#"})
        WriteBytes(letters / (std::string("dtmf_") + key + ".wav"), WaveImage(Samples(500)));
    WriteBytes(folder / "prompts" / "CVINIC.wav", WaveImage(Samples(160)));
    // The smallest database the synthesizer accepts, which says nothing: one unit of one silent
    // sample that no phoneme names, and one rule for a character that never reaches the rules.
    WriteBytes(diphones / "VOZ.IND", {1, '~', 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0});
    WriteBytes(diphones / "VOZ.DIF", {128});
    const std::string rule = "(^)=\n";
    WriteBytes(diphones / "regras.rgr", std::vector<std::uint8_t>(rule.begin(), rule.end()));
    WriteBytes(diphones / "portug.exc", {});
    return "[TRADUTOR]\ndirLetras=" + letters.string() + "\nDIRDIFONES=" + diphones.string() +
           "\n[SINTETIZADOR]\nDIFONES3=VOZ\n" + extraIni;
}

// The file name at the end of a "file PATH" line (after the last slash or backslash).
inline std::string FileNameOf(const std::string& line) {
    std::size_t cut = line.find_last_of("/\\");
    return cut == std::string::npos ? line.substr(5) : line.substr(cut + 1);
}

}  // namespace speechtest
