// Arbitrary text as phoneme lines for the synthesizer, over a small voice made here: whatever
// the lines, what comes out lasts the sum of the durations taken.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "phoneme_line.h"
#include "synthesis.h"
#include "voice_database.h"

namespace {

const mbr::VoiceDatabase& SmallVoice() {
    static const mbr::VoiceDatabase db = [] {
        mbr::VoiceDatabase v;
        v.period = 100;
        for (int i = 0; i < 3000; ++i)
            v.samples.push_back(static_cast<std::int16_t>((i % 100) * 300 - 15000));
        const char* names[] = {"_", "a", "s"};
        for (const char* l : names) {
            for (const char* r : names) {
                mbr::Diphone d{l, r,  0, 3000, 1500, static_cast<std::uint32_t>(v.marks.size()),
                               0, 100};
                for (std::uint32_t m = 150; m < 2900; m += 100)
                    v.marks.push_back({m, m % 200 == 50});
                d.markCount = static_cast<std::uint32_t>(v.marks.size()) - d.firstMark;
                v.byName[d.left + "-" + d.right] = v.diphones.size();
                v.diphones.push_back(d);
            }
        }
        return v;
    }();
    return db;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    mbr::Synthesis s;
    s.db = &SmallVoice();
    double total = 0;
    std::size_t made = 0;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t end = std::min(text.find('\n', at), text.size());
        mbr::PhonemeLine line;
        std::string error;
        mbr::LineKind kind = mbr::ParsePhonemeLine(text.substr(at, end - at), line, error);
        at = end + 1;
        // Keep the run short: a few seconds of sound at most.
        if (kind == mbr::LineKind::kPhoneme && total + line.milliseconds <= 3000) {
            total += line.milliseconds;
            mbr::AddPhoneme(s, line);
            mbr::Advance(s);
        } else if (kind == mbr::LineKind::kFlush) {
            mbr::FlushSynthesis(s);
        }
    }
    mbr::FlushSynthesis(s);
    made += s.ready.size();
    // Each flush rounds its own total; so a difference of one sample per flush is allowed.
    double expected = total * 16;
    if (static_cast<double>(made) > expected + 1 + size ||
        static_cast<double>(made) + 1 + size < expected)
        std::abort();
    return 0;
}
