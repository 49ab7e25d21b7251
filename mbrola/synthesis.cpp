#include "synthesis.h"

#include <algorithm>
#include <cmath>

namespace mbr {

namespace {

constexpr double kSamplesPerMs = kVoiceRate / 1000.0;
// The voice's periods laid at the pitch of speech come out some 10 dB below its recordings and
// the other voices of the system (bench/voice_loudness measures them all on one text): made up
// here, with the loudest peaks bent under full scale from the knee on.
constexpr float kSpeechLevelGain = 3.2f;
constexpr float kSoftKnee = 24000.0f;

std::int64_t MsToSamples(double ms) {
    return std::llround(ms * kSamplesPerMs);
}

int HalfWindow(const Synthesis& s) {
    return std::max(1, static_cast<int>(std::lround(s.db->period)));
}

double VoicePitch(const Synthesis& s) {
    return kVoiceRate / s.db->period;
}

// Pitch at `t`. Marks only move forward, so points left behind are dropped as they pass.
double PitchAt(Synthesis& s, double t) {
    while (s.pitch.size() >= 2 && s.pitch[1].at <= t) s.pitch.pop_front();
    if (s.pitch.empty()) return VoicePitch(s);
    const TimedPitch& a = s.pitch[0];
    if (s.pitch.size() == 1 || t <= a.at) return a.hertz;
    const TimedPitch& b = s.pitch[1];
    if (b.at <= a.at) return b.hertz;
    return a.hertz + (b.hertz - a.hertz) * (t - a.at) / (b.at - a.at);
}

void AddPitchPoint(Synthesis& s, double at, double hertz) {
    TimedPitch p{at, std::clamp(hertz, kMinHertz, kMaxHertz)};
    auto later = std::upper_bound(s.pitch.begin(), s.pitch.end(), at,
                                  [](double t, const TimedPitch& q) { return t < q.at; });
    s.pitch.insert(later, p);
}

// Where sound may be made up to: the second half of the last phone waits for the phone after
// it, and the pitch for its next point. The pitch waits only so long: phones without points
// (a long word has them at its start only) would otherwise be held, and their sound with them,
// until the end of the utterance. Beyond kMaxHeldSamples the pitch stays flat at its last point.
double Horizon(const Synthesis& s, bool flushing) {
    if (s.phones.empty()) return s.nextMark;
    if (flushing) return static_cast<double>(s.phones.back().end);
    const double middle = static_cast<double>(s.phones.back().Middle());
    const double pitchKnown = s.pitch.empty() ? s.nextMark : s.pitch.back().at;
    return std::min(middle, std::max(pitchKnown, middle - kMaxHeldSamples));
}

// Pitch points that marks have passed are not needed: only the one before the next mark is.
void DropPassedPitch(Synthesis& s) {
    while (s.pitch.size() >= 2 && s.pitch[1].at <= s.nextMark) s.pitch.pop_front();
}

// The stretch of a diphone that sounds one half of a phone, and where it goes.
struct Segment {
    const Diphone* diphone = nullptr;
    std::uint32_t from = 0, to = 0;  // in the diphone
    double targetFrom = 0, targetTo = 0;
};

void NoteMissing(Synthesis& s, const std::string& left, const std::string& right) {
    if (left == "_" && right == "_") return;  // two pauses join in silence anyway
    std::string key = left + "-" + right;
    if (key == s.lastMissing) return;
    s.lastMissing = key;
    s.warning = "diphone " + key + " is not in the voice; joined through silence";
}

// The first half of the front phone comes from (previous, phone), its second half from
// (phone, next). A diphone the voice lacks is replaced by that phone's diphone with silence.
Segment SegmentAt(Synthesis& s, double t, bool flushing) {
    const PlacedPhone& cur = s.phones.front();
    Segment seg;
    if (t < cur.Middle()) {
        seg.diphone = s.db->Find(s.previousName, cur.name);
        if (seg.diphone == nullptr) {
            NoteMissing(s, s.previousName, cur.name);
            seg.diphone = s.db->Find("_", cur.name);
        }
        seg.targetFrom = static_cast<double>(cur.start);
        seg.targetTo = static_cast<double>(cur.Middle());
        if (seg.diphone) seg.from = seg.diphone->boundary, seg.to = seg.diphone->End();
        return seg;
    }
    std::string next = s.phones.size() > 1 ? s.phones[1].name : "_";
    (void)flushing;
    seg.diphone = s.db->Find(cur.name, next);
    if (seg.diphone == nullptr) {
        NoteMissing(s, cur.name, next);
        seg.diphone = s.db->Find(cur.name, "_");
    }
    seg.targetFrom = static_cast<double>(cur.Middle());
    seg.targetTo = static_cast<double>(cur.end);
    if (seg.diphone) seg.from = seg.diphone->Begin(), seg.to = seg.diphone->boundary;
    return seg;
}

// The pitch mark of the diphone nearest to `position`, preferring those inside the segment.
const PitchMark* NearestMark(const VoiceDatabase& db, const Segment& seg, double position) {
    const PitchMark* marks = db.MarksOf(*seg.diphone);
    const PitchMark* end = marks + seg.diphone->markCount;
    const PitchMark* lo = std::lower_bound(
        marks, end, seg.from, [](const PitchMark& m, std::uint32_t v) { return m.offset < v; });
    const PitchMark* hi = std::lower_bound(
        lo, end, seg.to, [](const PitchMark& m, std::uint32_t v) { return m.offset < v; });
    if (lo == hi) {
        lo = marks;
        hi = end;
    }
    const PitchMark* after = std::lower_bound(
        lo, hi, position, [](const PitchMark& m, double v) { return m.offset < v; });
    if (after == hi) return hi - 1;
    if (after == lo) return lo;
    const PitchMark* before = after - 1;
    return position - before->offset <= after->offset - position ? before : after;
}

void EnsurePending(Synthesis& s, std::int64_t upTo) {
    if (upTo > s.pendingStart + static_cast<std::int64_t>(s.pending.size()))
        s.pending.resize(static_cast<std::size_t>(upTo - s.pendingStart), 0.0f);
}

// The Hann window of a pitch period, worked out once for the database's window length rather
// than a cosine for every sample laid (it was a quarter of the engine's time).
const std::vector<float>& Window(Synthesis& s, int half) {
    if (s.windowHalf != half) {
        s.window.resize(static_cast<std::size_t>(2 * half + 1));
        for (int k = -half; k <= half; ++k) {
            s.window[static_cast<std::size_t>(k + half)] =
                0.5f + 0.5f * static_cast<float>(std::cos(M_PI * k / half));
        }
        s.windowHalf = half;
    }
    return s.window;
}

// Lays one pitch period of the diphone, centred on `mark`, at sample `centre`.
void OverlapAdd(Synthesis& s, const Diphone& d, const PitchMark& mark, std::int64_t centre,
                float gain) {
    int half = HalfWindow(s);
    const std::vector<float>& window = Window(s, half);
    const std::int16_t* src = s.db->SamplesOf(d);
    EnsurePending(s, centre + half + 1);
    for (int k = -half; k <= half; ++k) {
        std::int64_t out = centre + k;
        std::int64_t in = static_cast<std::int64_t>(mark.offset) + k;
        if (out < s.pendingStart || in < 0 || in >= d.sampleCount) continue;
        const float w = window[static_cast<std::size_t>(k + half)];
        s.pending[static_cast<std::size_t>(out - s.pendingStart)] += gain * w * src[in];
    }
}

void DropPassedPhones(Synthesis& s, double t) {
    while (s.phones.size() > 1 && static_cast<double>(s.phones.front().end) <= t) {
        s.previousName = s.phones.front().name;
        s.phones.pop_front();
    }
}

void LayMark(Synthesis& s, bool flushing) {
    double t = s.nextMark;
    DropPassedPhones(s, t);
    Segment seg = SegmentAt(s, t, flushing);
    double period = s.db->period;
    if (seg.diphone != nullptr && seg.targetTo > seg.targetFrom) {
        double share = (t - seg.targetFrom) / (seg.targetTo - seg.targetFrom);
        double position = seg.from + share * (static_cast<double>(seg.to) - seg.from);
        const PitchMark& mark = *NearestMark(*s.db, seg, position);
        float gain = static_cast<float>(s.volume);
        if (mark.voiced) {
            period = kVoiceRate / PitchAt(s, t);
            gain *= static_cast<float>(std::min(1.0, period / s.db->period));
        }
        OverlapAdd(s, *seg.diphone, mark, std::llround(t), gain);
    }
    s.nextMark = t + period;
}

// A sample brought to the speech level, its peaks bent softly under full scale rather than cut.
float Levelled(float v) {
    const float a = std::fabs(v * kSpeechLevelGain);
    if (a <= kSoftKnee) return v * kSpeechLevelGain;
    constexpr float kRoom = 32767.0f - kSoftKnee;
    return std::copysign(kSoftKnee + kRoom * std::tanh((a - kSoftKnee) / kRoom), v);
}

void MoveToReady(Synthesis& s, std::int64_t upTo) {
    std::int64_t count = upTo - s.pendingStart;
    if (count <= 0) return;
    EnsurePending(s, upTo);
    for (std::int64_t i = 0; i < count; ++i) {
        const float v = Levelled(s.pending[static_cast<std::size_t>(i)]);
        s.ready.push_back(static_cast<std::int16_t>(std::lround(v)));
    }
    s.pending.erase(s.pending.begin(), s.pending.begin() + count);
    s.pendingStart = upTo;
}

void Render(Synthesis& s, bool flushing) {
    if (s.db == nullptr || s.phones.empty()) return;
    double horizon = Horizon(s, flushing);
    while (s.nextMark < horizon) LayMark(s, flushing);
    // Phones of no length and unvoiced stretches leave these behind without a mark to drop them.
    DropPassedPhones(s, s.nextMark);
    DropPassedPitch(s);
    // Windows laid later start no earlier than one half-window before the next mark.
    auto finished = static_cast<std::int64_t>(std::floor(s.nextMark)) - HalfWindow(s) - 1;
    MoveToReady(s, std::min(finished, s.phones.back().end));
}

}  // namespace

void ResetSynthesis(Synthesis& s) {
    const VoiceDatabase* db = s.db;
    double volume = s.volume;
    s = Synthesis{};
    s.db = db;
    s.volume = volume;
}

void AddPhoneme(Synthesis& s, const PhonemeLine& line) {
    PlacedPhone p;
    p.name = line.name;
    p.start = MsToSamples(s.totalMs);
    s.totalMs += line.milliseconds;
    p.end = MsToSamples(s.totalMs);
    for (const PitchPoint& point : line.points) {
        double at = p.start + point.percent / 100.0 * static_cast<double>(p.end - p.start);
        AddPitchPoint(s, at, point.hertz);
    }
    s.phones.push_back(std::move(p));
}

void Advance(Synthesis& s) {
    Render(s, false);
}

void FlushSynthesis(Synthesis& s) {
    if (s.db != nullptr && !s.phones.empty()) {
        Render(s, true);
        MoveToReady(s, s.phones.back().end);
    }
    std::deque<std::int16_t> ready = std::move(s.ready);
    std::string warning = s.warning;
    ResetSynthesis(s);
    s.ready = std::move(ready);
    s.warning = warning;
}

std::size_t ReadSamples(Synthesis& s, std::int16_t* out, std::size_t count) {
    std::size_t n = std::min(count, s.ready.size());
    std::copy_n(s.ready.begin(), n, out);
    s.ready.erase(s.ready.begin(), s.ready.begin() + static_cast<std::ptrdiff_t>(n));
    return n;
}

}  // namespace mbr
