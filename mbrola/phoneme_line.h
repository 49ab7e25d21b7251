// One line of the phoneme input: a name, a duration in milliseconds and optional pairs of
// position (percent of the duration) and pitch (Hz), separated by blanks or tabs; ";" starts a
// comment line and "#" asks for everything pending to be sounded.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace mbr {

struct PitchPoint {
    double percent = 0;
    double hertz = 0;
};

struct PhonemeLine {
    std::string name;
    double milliseconds = 0;
    std::vector<PitchPoint> points;
};

enum class LineKind { kBlank, kComment, kFlush, kPhoneme, kBad };

// Longest phoneme accepted, in milliseconds; a longer one is cut to it.
inline constexpr double kMaxPhonemeMs = 60000;
// Points beyond this count on one line are ignored.
inline constexpr std::size_t kMaxPointsPerLine = 64;

// kBad leaves the reason in `error`.
LineKind ParsePhonemeLine(std::string_view line, PhonemeLine& out, std::string& error);

}  // namespace mbr
