#include "voice_check.h"

#include <algorithm>
#include <cmath>

#include "synthesis.h"

namespace {

constexpr double kPhoneMs = 100;
constexpr long kSamplesPerPhone = 1600;
constexpr double kMaxLevelRatio = 2.0;  // 6 dB across a join
constexpr double kMaxClickRatio = 2.5;  // a step at the join against the phone's largest
// Below this (about 30 dB under the vowels) a change of level is not heard against the speech
// around it: the closures of stops differ that much from one carrier to the next.
constexpr double kAudibleLevel = 1000;
constexpr double kAudibleStep = 300;

// The partner of a diphone A-X: X followed by a vowel, else anything the voice has.
std::string Partner(const mbr::VoiceDatabase& db, const std::string& x) {
    for (const char* b : {"a", "i", "u", "_"}) {
        if (db.Find(x, b) != nullptr) return b;
    }
    for (const mbr::Diphone& d : db.diphones) {
        if (d.left == x) return d.right;
    }
    return "";
}

std::vector<std::int16_t> Sound(const mbr::VoiceDatabase& db,
                                const std::vector<std::string>& names) {
    mbr::Synthesis s;
    s.db = &db;
    for (const std::string& n : names) mbr::AddPhoneme(s, {n, kPhoneMs, {}});
    mbr::FlushSynthesis(s);
    std::vector<std::int16_t> out(s.ready.begin(), s.ready.end());
    return out;
}

double Rms(const std::vector<std::int16_t>& x, long from, long to) {
    double sum = 0;
    for (long i = from; i < to; ++i) sum += static_cast<double>(x[i]) * x[i];
    return to > from ? std::sqrt(sum / (to - from)) : 0;
}

double LargestStep(const std::vector<std::int16_t>& x, long from, long to) {
    double largest = 0;
    for (long i = std::max(1L, from); i < to; ++i)
        largest = std::max(largest, std::fabs(static_cast<double>(x[i]) - x[i - 1]));
    return largest;
}

// The join of A-X with X-B lies in the middle of X, the third phone of "_ A X B _".
void CheckJoin(const mbr::VoiceDatabase& db, const mbr::Diphone& d, bool inClosure,
               std::vector<VoiceProblem>& problems) {
    std::string b = Partner(db, d.right);
    std::vector<std::int16_t> x = Sound(db, {"_", d.left, d.right, b, "_"});
    long middle = 2 * kSamplesPerPhone + kSamplesPerPhone / 2;
    long span = std::lround(2 * db.period);  // two periods on each side of the join
    std::vector<std::string> both{d.left + "-" + d.right, d.right + "-" + b};
    std::string where = both[0] + " with " + both[1];
    double before = Rms(x, middle - span, middle), after = Rms(x, middle, middle + span);
    if (!inClosure && std::max(before, after) > kAudibleLevel &&
        std::max(before, after) > kMaxLevelRatio * std::min(before, after)) {
        problems.push_back({both, where + ": level jumps from " +
                                      std::to_string(std::lround(before)) + " to " +
                                      std::to_string(std::lround(after))});
    }
    long window = 24;
    double atJoin = LargestStep(x, middle - window, middle + window);
    double elsewhere = std::max(LargestStep(x, 2 * kSamplesPerPhone, middle - window),
                                LargestStep(x, middle + window, 3 * kSamplesPerPhone));
    if (atJoin > kAudibleStep && atJoin > kMaxClickRatio * elsewhere) {
        problems.push_back({both, where + ": click at the join (step " +
                                      std::to_string(std::lround(atJoin)) + " against " +
                                      std::to_string(std::lround(elsewhere)) + ")"});
    }
}

}  // namespace

std::vector<VoiceProblem> CheckVoice(const mbr::VoiceDatabase& db,
                                     const std::vector<DiphoneName>& inventory,
                                     const VoicePhones& phones) {
    std::vector<VoiceProblem> problems;
    for (const DiphoneName& n : inventory) {
        if (db.Find(n.left, n.right) == nullptr)
            problems.push_back({{}, n.left + "-" + n.right + ": missing from the voice"});
    }
    for (const mbr::Diphone& d : db.diphones) {
        if (d.left == "_" || d.right == "_") continue;
        auto kind = phones.find(d.right);
        CheckJoin(db, d, kind != phones.end() && kind->second.kind == 's', problems);
    }
    return problems;
}
