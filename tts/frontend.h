// The whole text front end in one call, for the tools that show or measure it: text to MBROLA
// phoneme lines, keeping every intermediate list.
#pragma once
#include <functional>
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

// Every intermediate list kept, for the tests and tools that look at them all.
FrontEndResult RunFrontEnd(std::string_view text, double pitchFactor, double durationFactor);

// Sees each stage's list as soon as it is made: "normalised" (one line), "tokens", "patterns",
// "phonemes", "mbrola".
using StageViewer = std::function<void(const char* stage, const TextLines& lines)>;

// Only the MBROLA lines. Each list is freed once the next exists, so that a long text never
// holds more than two of them.
TextLines FrontEndLines(std::string_view text, double pitchFactor, double durationFactor,
                        const StageViewer& view = {});

// The MBROLA lines of FrontEndLines, handed over in batches as they are made: a text of any
// length holds only its normalised form and one batch, and the first lines come before the
// last word is read. The same lines, in the same order, as FrontEndLines.
using LineBatchSink = std::function<void(const TextLines& batch)>;
void StreamFrontEnd(std::string_view text, double pitchFactor, double durationFactor,
                    const LineBatchSink& sink);

}  // namespace tts
