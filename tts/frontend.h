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

// The normalised text the other stages read: NormaliseText, with the natural reading before it
// when the configuration asks for it.
std::string FrontEndNormalised(std::string_view text);

// The stages after normalisation, in order.
enum class FrontEndStage { Tokens, Patterns, Phonemes, Mbrola };

// Lines are handed over in batches as they are made; the sink's false stops the stream (a key
// stopped the sound, the output cannot be written): the rest of the text is not read.
using LineBatchSink = std::function<bool(const TextLines& batch)>;

// The lines of one stage, streamed from a normalised text: only that text, one batch and a
// thousand lines of the word being read are held, whatever the length of the text or of one
// word (a million letters without a blank). A
// batch is handed over every few thousand lines, and at the end of every sentence, so that
// the first sentence can be heard before the rest is read. The same lines, in the same order,
// as the list of that stage in RunFrontEnd.
void StreamStage(std::string_view normalised, FrontEndStage stage, double pitchFactor,
                 double durationFactor, const LineBatchSink& sink);

// The MBROLA lines of a text, streamed: what the engine speaks.
void StreamFrontEnd(std::string_view text, double pitchFactor, double durationFactor,
                    const LineBatchSink& sink);

}  // namespace tts
