// The whole text front end in one call, for the tools that show or measure it: text to MBROLA
// phoneme lines, keeping every intermediate list.
#pragma once
#include <string>
#include <string_view>

#include "tts/transcribe.h"

namespace tts {

// The five data files: folder + base name + ".nrl", ".exc", ".abr", ".pro", ".dfn".
struct FrontEndFiles {
    std::string rules, exceptions, abbreviations, prosody, diphones;
};
// Folder in Windows or Linux form, with or without its final separator.
FrontEndFiles FrontEndFilesIn(const std::string& folder, const std::string& base);

// Loads all five; on failure returns false with the reason in `error` (the engine's own words)
// and, when `file` is given, the data file that failed in it.
bool LoadFrontEnd(const FrontEndFiles& files, std::string& error, std::string* file = nullptr);

struct FrontEndResult {
    std::string normalised;
    TextLines tokens, patterns, phonemes, lines;
};

FrontEndResult RunFrontEnd(std::string_view text, double pitchFactor, double durationFactor);

}  // namespace tts
