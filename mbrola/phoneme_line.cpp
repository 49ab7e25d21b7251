/*
 * Splits one phoneme line into blank-separated fields and sorts it into blank, comment, flush,
 * phoneme or bad, filling a PhonemeLine for a phoneme. Numbers must fill their whole field and be
 * finite. The duration is capped at kMaxPhonemeMs, positions are clamped to 0 to 100, and points
 * past kMaxPointsPerLine are dropped without an error.
 */
#include "phoneme_line.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace mbr {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// Runs of blanks of any length separate fields, and a line of only blanks gives none.
std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at])) ++at;
        std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at])) ++at;
        if (at > start) fields.push_back(line.substr(start, at - start));
    }
    return fields;
}

// from_chars must consume the whole field, so "12ms" fails, and the finiteness test turns away inf
// and nan.
bool Number(std::string_view text, double& value) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && std::isfinite(value);
}

}  // namespace

LineKind ParsePhonemeLine(std::string_view line, PhonemeLine& out, std::string& error) {
    std::vector<std::string_view> fields = Fields(line);
    if (fields.empty()) return LineKind::kBlank;
    if (fields[0][0] == ';') return LineKind::kComment;
    if (fields[0] == "#") return LineKind::kFlush;
    out = PhonemeLine{};
    out.name = std::string(fields[0]);
    if (fields.size() < 2 || !Number(fields[1], out.milliseconds) || out.milliseconds < 0) {
        error = "phoneme " + out.name + ": no valid duration";
        return LineKind::kBad;
    }
    out.milliseconds = std::min(out.milliseconds, kMaxPhonemeMs);
    // The fields after the duration come in pairs, so "a 100 50" (three fields) is bad.
    if (fields.size() % 2 != 0) {
        error = "phoneme " + out.name + ": a position without its pitch";
        return LineKind::kBad;
    }
    for (std::size_t i = 2; i + 1 < fields.size(); i += 2) {
        PitchPoint p;
        if (!Number(fields[i], p.percent) || !Number(fields[i + 1], p.hertz)) {
            error = "phoneme " + out.name + ": a pitch point is not a number";
            return LineKind::kBad;
        }
        p.percent = std::clamp(p.percent, 0.0, 100.0);
        if (out.points.size() < kMaxPointsPerLine) out.points.push_back(p);
    }
    return LineKind::kPhoneme;
}

}  // namespace mbr
