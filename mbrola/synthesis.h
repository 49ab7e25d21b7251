// Diphone concatenation by pitch-synchronous overlap-add. Phonemes are placed on a time line in
// samples (each ends at its total of milliseconds × 16, rounded, so the whole lasts exactly what
// the lines say); each half of a phoneme is taken from the diphone that holds it, stretched or
// squeezed to its place, and one period of it is laid down at every synthesis mark, the marks
// being spaced by the pitch of the moment in voiced parts and by the voice's own period
// elsewhere. Pitch runs in straight lines between the points and stays flat before the first
// and after the last.
//
// Sound is made as soon as what it depends on is known: a half-phoneme needs its neighbour and
// the pitch needs the next point (waited for a second at most), so samples come out line by
// line and all at a flush.
#pragma once
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "phoneme_line.h"
#include "voice_database.h"

namespace mbr {

inline constexpr double kMinHertz = 40;
inline constexpr double kMaxHertz = 1000;
// The most sound (a second) held back while the pitch of what follows is not yet known.
inline constexpr double kMaxHeldSamples = kVoiceRate;

struct PlacedPhone {
    std::string name;
    std::int64_t start = 0, end = 0;  // samples on the utterance's time line
    std::int64_t Middle() const { return start + (end - start) / 2; }
};

struct TimedPitch {
    double at = 0;  // sample on the time line
    double hertz = 0;
};

struct Synthesis {
    const VoiceDatabase* db = nullptr;
    double volume = 1.0;
    std::deque<PlacedPhone> phones;  // from the one being sounded on
    std::string previousName = "_";  // the phone before phones.front()
    double totalMs = 0;
    std::deque<TimedPitch> pitch;  // from the one before the next mark on
    double nextMark = 0;
    std::vector<float> pending;  // overlap-add buffer, from sample pendingStart on
    std::int64_t pendingStart = 0;
    std::deque<std::int16_t> ready;  // finished samples not yet read
    std::string warning;             // the last missing diphone, for the caller
    std::string lastMissing;
    std::vector<float> window;  // the Hann window of the last window length used
    int windowHalf = -1;        // that length's half; -1 before the first
};

void ResetSynthesis(Synthesis& s);
void AddPhoneme(Synthesis& s, const PhonemeLine& line);
// Sounds all that can be sounded with what is known.
void Advance(Synthesis& s);
// Sounds everything given, ending the utterance; the next phoneme starts a new one.
void FlushSynthesis(Synthesis& s);
// Moves up to `count` finished samples to `out`; returns how many.
std::size_t ReadSamples(Synthesis& s, std::int16_t* out, std::size_t count);

}  // namespace mbr
