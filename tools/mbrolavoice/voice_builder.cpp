#include "voice_builder.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

#include "pitch_marks.h"
#include "sound.h"
#include "speech_source.h"
#include "voice_check.h"

namespace {

constexpr int kRate = static_cast<int>(mbr::kVoiceRate);
constexpr long kPadding = kRate / 20;    // silence added around every carrier
constexpr long kPauseHalf = kRate / 40;  // the half of a pause a diphone holds
constexpr double kSilence = 0.01;        // below this the carrier has ended
constexpr double kQuietEdge = 0.003;     // edges this quiet keep their level
constexpr double kMaxGain = 8.0;
// Levels are taken over a few periods: espeak-ng's vowels swell and ebb from one period to the
// next by a third or so.
constexpr double kLevelPeriods = 3;

// A carrier said, at 16000 per second with silence around it, and where its phones start.
struct SaidCarrier {
    std::vector<float> sound;
    std::vector<std::string> names;
    std::vector<long> starts;
    long end = 0;  // end of the last phone
};

SaidCarrier Say(const std::string& text) {
    SynthesizedSpeech speech = Synthesize(text);
    SaidCarrier said;
    std::vector<float> sound = Resample(speech.samples, speech.rate, kRate);
    said.sound.assign(kPadding, 0.0f);
    said.sound.insert(said.sound.end(), sound.begin(), sound.end());
    said.sound.insert(said.sound.end(), kPadding, 0.0f);
    double scale = speech.rate > 0 ? static_cast<double>(kRate) / speech.rate : 1;
    for (const PhoneStart& p : speech.phones) {
        if (p.name.empty() || p.name[0] == '_') continue;
        std::string name = p.name;
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        said.names.push_back(name);
        said.starts.push_back(kPadding + std::lround(p.sample * scale));
    }
    long last = static_cast<long>(said.sound.size()) - 1;
    while (last > 0 && std::fabs(said.sound[last]) < kSilence) --last;
    said.end = last + 1;
    return said;
}

struct RawDiphone {
    DiphoneName name;
    std::vector<float> sound;  // with `margin` samples of the carrier on each side
    long boundary = 0;
    long margin = 0;
    std::vector<AnalysisMark> marks;
};

// espeak-ng may add a phone of its own (a glide between two vowels); it belongs to the phone
// before it. True when every phone of the carrier was found, in order.
bool KeepCarrierPhones(const Carrier& carrier, SaidCarrier& said) {
    std::vector<long> kept;
    std::size_t at = 0;
    for (const std::string& name : carrier.said) {
        while (at < said.names.size() && said.names[at] != name) ++at;
        if (at == said.names.size()) return false;
        kept.push_back(said.starts[at++]);
    }
    said.starts = kept;
    return true;
}

// The last phone ends where the sound does, though not before a little of it was heard:
// espeak-ng says a final l inside the vowel before it.
long PhoneEnd(const SaidCarrier& said, std::size_t k) {
    if (k + 1 < said.starts.size()) return said.starts[k + 1];
    return std::max(said.end, said.starts[k] + kRate / 50);
}

// Where a phone is cut: in its middle, or for a stop in the quietest stretch of its first half,
// so that every diphone ends and starts a stop in silence and never in the burst.
long CutPoint(const SaidCarrier& said, std::size_t k, bool stop) {
    long start = said.starts[k], end = PhoneEnd(said, k);
    if (!stop) return (start + end) / 2;
    end = (start + end) / 2;  // an affricate's second half is its friction
    long window = kRate / 200;
    long best = (start + end) / 2;
    double quietest = 1e9;
    for (long at = start; at + window <= end; at += window / 2) {
        double level = Rms(said.sound, at, at + window);
        if (level < quietest) quietest = level, best = at + window / 2;
    }
    return best;
}

bool CutDiphone(const DiphoneName& name, const Carrier& carrier, SaidCarrier said,
                const VoicePhones& phones, double period, RawDiphone& out, std::string& error) {
    bool leftStop = phones.at(name.left).kind == 's';
    bool rightStop = phones.at(name.right).kind == 's';
    if (!KeepCarrierPhones(carrier, said)) {
        std::string heard;
        for (const std::string& n : said.names) heard += " " + n;
        error = name.left + "-" + name.right + ": espeak-ng said" + heard + " for " + carrier.text;
        return false;
    }
    std::size_t k = carrier.first;
    long begin, boundary, end;
    if (name.left == "_") {
        boundary = said.starts[k];
        begin = boundary - kPauseHalf;
        end = CutPoint(said, k, rightStop);
    } else {
        begin = CutPoint(said, k, leftStop);
        boundary = PhoneEnd(said, k);
        end = name.right == "_" ? boundary + kPauseHalf : CutPoint(said, k + 1, rightStop);
    }
    long margin = std::lround(period);
    if (!(begin < boundary && boundary < end) || begin < margin ||
        end + margin > static_cast<long>(said.sound.size())) {
        error = name.left + "-" + name.right + ": the phones of " + carrier.text + " overlap";
        return false;
    }
    out.name = name;
    out.margin = margin;
    out.sound.assign(said.sound.begin() + begin - margin, said.sound.begin() + end + margin);
    out.boundary = boundary - begin + margin;
    for (const AnalysisMark& m : FindPitchMarks(said.sound, period)) {
        double at = m.at - (begin - margin);
        if (at >= 0 && at < static_cast<double>(out.sound.size()))
            out.marks.push_back({at, m.voiced});
    }
    if (out.marks.empty()) out.marks.push_back({static_cast<double>(out.boundary), false});
    return true;
}

// Two pauses in a row: silence, one pause-half each side.
RawDiphone SilentDiphone(const DiphoneName& name) {
    RawDiphone d;
    d.name = name;
    d.sound.assign(4 * kPauseHalf, 0.0f);
    d.margin = kPauseHalf;
    d.boundary = 2 * kPauseHalf;
    d.marks.push_back({static_cast<double>(d.boundary), false});
    return d;
}

struct Edges {
    double left = 0, right = 0;
};

Edges EdgeLevels(const RawDiphone& d, double period) {
    long span = std::lround(kLevelPeriods * period);
    long begin = d.margin, end = static_cast<long>(d.sound.size()) - d.margin;
    // Each within its own half: a short closure must not be measured with the phone before it.
    return {Rms(d.sound, begin, std::min(begin + span, d.boundary)),
            Rms(d.sound, std::max(end - span, d.boundary), end)};
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

// The level each phone has at its middle, over all the diphones that hold it.
std::map<std::string, double> PhoneLevels(const std::vector<RawDiphone>& raw, double period) {
    std::map<std::string, std::vector<double>> seen;
    for (const RawDiphone& d : raw) {
        Edges e = EdgeLevels(d, period);
        seen[d.name.left].push_back(e.left);
        seen[d.name.right].push_back(e.right);
    }
    std::map<std::string, double> levels;
    for (auto& [name, values] : seen) levels[name] = name == "_" ? 0 : Median(values);
    return levels;
}

double GainFor(double level, double target) {
    if (level < kQuietEdge || target < kQuietEdge) return -1;
    return std::clamp(target / level, 1 / kMaxGain, kMaxGain);
}

using PhoneLevelMap = std::map<std::string, double>;

// Brings both ends of a diphone to the level of their phones, gliding between them.
void MatchLevels(RawDiphone& d, PhoneLevelMap& levels, double period) {
    Edges e = EdgeLevels(d, period);
    double gl = GainFor(e.left, levels[d.name.left]);
    double gr = GainFor(e.right, levels[d.name.right]);
    if (gl < 0) gl = gr < 0 ? 1 : gr;
    if (gr < 0) gr = gl;
    long n = static_cast<long>(d.sound.size());
    double inner = std::max(1.0, static_cast<double>(n - 2 * d.margin - 1));
    for (long i = 0; i < n; ++i) {
        double share = std::clamp((i - d.margin) / inner, 0.0, 1.0);
        d.sound[i] *= static_cast<float>(gl + (gr - gl) * share);
    }
}

void Store(const std::vector<RawDiphone>& raw, double period, mbr::VoiceDatabase& db) {
    float loudest = 1e-6f;
    for (const RawDiphone& d : raw) {
        for (float v : d.sound) loudest = std::max(loudest, std::fabs(v));
    }
    float scale = 0.8f * 32767.0f / loudest;
    db = mbr::VoiceDatabase{};
    db.period = period;
    for (const RawDiphone& d : raw) {
        mbr::Diphone out;
        out.left = d.name.left;
        out.right = d.name.right;
        out.firstSample = static_cast<std::uint32_t>(db.samples.size());
        out.sampleCount = static_cast<std::uint32_t>(d.sound.size());
        out.boundary = static_cast<std::uint32_t>(d.boundary);
        out.margin = static_cast<std::uint32_t>(d.margin);
        out.firstMark = static_cast<std::uint32_t>(db.marks.size());
        for (float v : d.sound)
            db.samples.push_back(static_cast<std::int16_t>(std::lround(v * scale)));
        std::uint32_t last = 0;
        for (const AnalysisMark& m : d.marks) {
            auto at = static_cast<std::uint32_t>(std::lround(m.at));
            if (at >= out.sampleCount || (db.marks.size() > out.firstMark && at <= last)) continue;
            db.marks.push_back({at, m.voiced});
            last = at;
        }
        out.markCount = static_cast<std::uint32_t>(db.marks.size()) - out.firstMark;
        db.byName[out.left + "-" + out.right] = db.diphones.size();
        db.diphones.push_back(out);
    }
}

// A diphone whose join with another jumps or clicks is cut again from the other carriers; a
// new cut is kept when the voice has fewer problems with it.
void RecutProblems(const std::vector<DiphoneName>& inventory, const VoicePhones& phones,
                   double period, PhoneLevelMap& levels, std::vector<RawDiphone>& raw,
                   mbr::VoiceDatabase& db) {
    std::vector<VoiceProblem> problems = CheckVoice(db, inventory, phones);
    std::set<std::string> tried;
    for (std::size_t p = 0; p < problems.size(); ++p) {
        for (const std::string& key : problems[p].diphones) {
            if (!tried.insert(key).second) continue;
            auto at = std::find_if(raw.begin(), raw.end(), [&](const RawDiphone& d) {
                return d.name.left + "-" + d.name.right == key;
            });
            if (at == raw.end()) continue;
            for (int variant = 1; variant < kCarrierVariants; ++variant) {
                Carrier carrier = CarrierFor(at->name, phones, variant);
                RawDiphone other;
                std::string ignored;
                if (!CutDiphone(at->name, carrier, Say(carrier.text), phones, period, other,
                                ignored))
                    continue;
                MatchLevels(other, levels, period);
                std::swap(*at, other);
                Store(raw, period, db);
                std::vector<VoiceProblem> now = CheckVoice(db, inventory, phones);
                if (now.size() < problems.size()) {
                    problems = now;
                    p = static_cast<std::size_t>(-1);  // the list changed: walk it again
                    break;
                }
                std::swap(*at, other);
            }
            if (p == static_cast<std::size_t>(-1)) break;
        }
    }
    Store(raw, period, db);
}

}  // namespace

bool BuildVoice(const std::vector<DiphoneName>& inventory, const VoicePhones& phones,
                const VoiceSettings& settings, mbr::VoiceDatabase& db, std::string& error) {
    if (!StartSpeechSource(settings.wordsPerMinute) ||
        espeak_SetParameter(espeakRANGE, 0, 0) != EE_OK ||
        espeak_SetParameter(espeakPITCH, settings.espeakPitch, 0) != EE_OK) {
        error = "espeak-ng's pt-br voice is not available";
        return false;
    }
    double period = MeasurePeriod(Say("[[p'a:]]").sound, kRate);
    if (period <= 0) {
        error = "the pitch of espeak-ng's voice could not be measured";
        return false;
    }
    std::vector<RawDiphone> raw;
    for (const DiphoneName& name : inventory) {
        RawDiphone d;
        if (name.left == "_" && name.right == "_") {
            raw.push_back(SilentDiphone(name));
            continue;
        }
        bool cut = false;
        for (int variant = 0; variant < kCarrierVariants && !cut; ++variant) {
            Carrier carrier = CarrierFor(name, phones, variant);
            cut = CutDiphone(name, carrier, Say(carrier.text), phones, period, d, error);
        }
        if (!cut) return false;
        raw.push_back(std::move(d));
    }
    PhoneLevelMap levels = PhoneLevels(raw, period);
    for (RawDiphone& d : raw) MatchLevels(d, levels, period);
    Store(raw, period, db);
    RecutProblems(inventory, phones, period, levels, raw, db);
    StopSpeechSource();
    return true;
}
