/*
 * Builds the diphone voice files from two list files, and the calls must run in this order:
 * ReadPhoneTable fills the PhoneTable, ReadUnitList uses it to turn each listed token into a
 * UnitRecipe, and BuildUnitDatabase makes the files. Each recipe gets its espeak-ng phonemes
 * either as given or by joining the mnemonics of the phones that spell the token.
 * BuildUnitDatabase has each recipe said with optional sounds before and after it, cuts those away
 * at the phone boundaries, shortens and scales the rest, and stores it as unsigned 8-bit samples.
 * The index holds one record per unit, sorted by name, pointing into the samples file.
 */
#include "unit_database.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <set>

#include "list_file.h"
#include "recordings.h"
#include "sound.h"
#include "speech_source.h"

namespace {

// The index stores each name in 8 bytes padded with zeros, and the "$" counts toward them:
// "$KACIRC" uses 7.
constexpr size_t kMaxUnitName = 8;
// A unit must fit the synthesizer's buffer (64000 bytes less the 44 of the wave header).
constexpr size_t kMaxUnitSamples = 63956;
// This is the longest phone name, so SplitPhones never tries a prefix longer than three letters.
constexpr size_t kMaxPhoneLetters = 3;
// Units are said with a narrow intonation: each is a whole utterance of its own, and with
// espeak-ng's natural range its pitch rises and falls so that neighbouring units meet at
// different pitches. Narrow, the joins are as smooth as espeak-ng's own speech.
constexpr int kUnitPitchRange = 15;
// A shortened unit keeps at least 40 ms: the vowel it carries stays a syllable of its own.
constexpr long kLeastShortenedUnit = kTargetRate * 40 / 1000;

// Gives error messages the prefix "path:line: ".
std::string Where(const std::string& path, int line) {
    return path + ":" + std::to_string(line) + ": ";
}

// Only the ten ASCII vowel letters count, so ReadPhoneTable treats a phone whose name begins with
// any other character as a consonant.
bool IsVowelLetter(char c) {
    return std::string("aeiouAEIOU").find(c) != std::string::npos;
}

// Splits a token into phones by longest match; false when a part is no phone.
bool SplitPhones(const std::string& token, const PhoneTable& phones,
                 std::vector<std::string>& parts) {
    // Phones "n", "nh" and "a" split "nha" as follows: "nha" is not a phone, "nh" is, then "a".
    // Parts are appended to whatever `parts` already holds.
    size_t at = 0;
    while (at < token.size()) {
        size_t len = std::min(kMaxPhoneLetters, token.size() - at);
        while (len > 0 && phones.count(token.substr(at, len)) == 0) --len;
        if (len == 0) return false;
        parts.push_back(token.substr(at, len));
        at += len;
    }
    return true;
}

// Plain text is the whole unit. Exactly two bars give before, unit and after, so "a|ka|a" gives
// "a", "ka", "a". One bar, three bars or an empty middle fails.
bool SplitBars(const std::string& espeak, UnitRecipe& recipe) {
    size_t first = espeak.find('|');
    if (first == std::string::npos) {
        recipe.unit = espeak;
        return true;
    }
    size_t second = espeak.find('|', first + 1);
    if (second == std::string::npos || espeak.find('|', second + 1) != std::string::npos)
        return false;
    recipe.before = espeak.substr(0, first);
    recipe.unit = espeak.substr(first + 1, second - first - 1);
    recipe.after = espeak.substr(second + 1);
    return !recipe.unit.empty();
}

// With no phonemes given, they come from the phone table. A token that is a single phone with a
// carrier takes the carrier, so "k" with "a|k|a" is said between two "a"s. Otherwise the phones'
// mnemonics are joined with no separator.
bool AddUnit(const std::string& token, const std::string& espeakGiven, const PhoneTable& phones,
             std::vector<UnitRecipe>& units, std::string& error) {
    UnitRecipe recipe;
    recipe.name = UnitNameOf(token);
    if (recipe.name.size() > kMaxUnitName) {
        error = recipe.name + " is longer than 8 characters";
        return false;
    }
    std::string espeak = espeakGiven;
    if (espeak.empty()) {
        std::vector<std::string> parts;
        if (!SplitPhones(token, phones, parts)) {
            error = token + " is not made of the phones of the phone table";
            return false;
        }
        const Phone& only = phones.at(parts[0]);
        if (parts.size() == 1 && !only.carrier.empty()) espeak = only.carrier;
        if (espeak.empty()) {
            for (const std::string& p : parts) espeak += phones.at(p).espeak;
        }
    }
    if (!SplitBars(espeak, recipe)) {
        error = token + ": espeak phonemes must be \"before|unit|after\" or plain";
        return false;
    }
    units.push_back(recipe);
    return true;
}

// "matrix b d f : a e" lists every consonant followed by every vowel.
bool AddMatrix(const std::string& rest, const PhoneTable& phones, std::vector<UnitRecipe>& units,
               std::string& error) {
    // "b d : a e" yields ba, be, da, de, with the onset order outermost. The first bad token stops
    // the loop, but the units already appended stay in `units`.
    std::vector<std::string> words = SplitWords(rest);
    auto colon = std::find(words.begin(), words.end(), ":");
    if (colon == words.begin() || colon == words.end() || colon + 1 == words.end()) {
        error = "matrix needs onsets, \":\" and vowels";
        return false;
    }
    for (auto c = words.begin(); c != colon; ++c) {
        for (auto v = colon + 1; v != words.end(); ++v) {
            if (!AddUnit(*c + *v, "", phones, units, error)) return false;
        }
    }
    return true;
}

// Positions in the resampled sound: begin is the first sample kept, end the first sample past the
// unit.
struct CutPoints {
    long begin = 0;
    long end = 0;
};

// Phone entries whose name begins with '_' are not counted, here or in FindCut's starts.
size_t CountPhones(const SynthesizedSpeech& speech) {
    return static_cast<size_t>(std::count_if(speech.phones.begin(), speech.phones.end(),
                                             [](const PhoneStart& p) { return p.name[0] != '_'; }));
}

// Where the unit's phones lie in the sound of before+unit+after: the phones said for `before`
// alone are skipped, then as many as `before`+`unit` adds are kept.
bool FindCut(const UnitRecipe& recipe, const SynthesizedSpeech& whole, CutPoints& cut) {
    // Takes before="a" and unit="ka" said as "a", "k", "a": skip is 1 and upTo is 3, so the cut
    // runs from the start of the second phone to the start of the fourth, or to the end of the
    // sound. This relies on before+unit+after beginning with the same phones as before, and as
    // before+unit, said alone.
    size_t skip = recipe.before.empty() ? 0 : CountPhones(Synthesize("[[" + recipe.before + "]]"));
    size_t upTo = CountPhones(Synthesize("[[" + recipe.before + recipe.unit + "]]"));
    std::vector<long> starts;
    for (const PhoneStart& p : whole.phones) {
        if (p.name[0] != '_') starts.push_back(p.sample);
    }
    // The unit must add at least one phone, and the whole utterance must have that many phones.
    if (upTo <= skip || upTo > starts.size()) return false;
    cut.begin = TargetPosition(starts[skip], whole.rate);
    // When the unit's last phone is the last phone of the whole utterance, the cut runs to the end
    // of the sound.
    cut.end = upTo < starts.size()
                  ? TargetPosition(starts[upTo], whole.rate)
                  : TargetPosition(static_cast<long>(whole.samples.size()), whole.rate);
    return cut.end > cut.begin;
}

bool SoundOfUnit(const UnitRecipe& recipe, double tempo, std::vector<std::uint8_t>& out,
                 std::string& error) {
    // "[[...]]" hands espeak-ng phoneme mnemonics rather than text.
    SynthesizedSpeech speech = Synthesize("[[" + recipe.before + recipe.unit + recipe.after + "]]");
    std::vector<float> sound = ResampleToTarget(speech.samples, speech.rate);
    if (recipe.before.empty() && recipe.after.empty()) {
        TrimSilence(sound, kSilenceThreshold, kTargetRate / 400);
    } else {
        CutPoints cut;
        if (!FindCut(recipe, speech, cut)) {
            error = recipe.name + ": the phone boundaries of " + recipe.unit + " were not found";
            return false;
        }
        // Clamping end to the resampled length, and begin to end, keeps the slice inside the
        // vector even when a mapped position overshoots.
        cut.end = std::min<long>(cut.end, static_cast<long>(sound.size()));
        sound = std::vector<float>(sound.begin() + std::min(cut.begin, cut.end),
                                   sound.begin() + cut.end);
    }
    sound = CompressTime(sound, tempo, kLeastShortenedUnit);
    for (float& v : sound) v *= kSpeechGain;
    FadeEnds(sound, kTargetRate / 500);
    // Units shorter than 10 ms are refused, and so are units longer than kMaxUnitSamples. That
    // limit also keeps the sample count inside the 2 bytes the index gives it.
    if (sound.size() < kTargetRate / 100 || sound.size() > kMaxUnitSamples) {
        error = recipe.name + ": " + std::to_string(sound.size()) + " samples is no usable unit";
        return false;
    }
    out = ToUnsigned8(sound);
    return true;
}

// Writes the low byte first and drops any byte beyond `bytes`: 0x1234 written with 2 bytes gives
// 0x34 then 0x12.
void PutLittleEndian(std::string& out, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

}  // namespace

// The cast to unsigned char keeps std::toupper away from negative char values. Characters without
// a capital pass unchanged, so "na~" gives "$NATIL".
std::string UnitNameOf(const std::string& token) {
    std::string name = "$";
    for (char c : token) {
        if (c == '^') {
            name += "CIRC";
        } else if (c == '~') {
            name += "TIL";
        } else {
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return name;
}

// Each entry is a phone name of at most three letters, not seen before, followed by an espeak
// mnemonic and an optional carrier.
bool ReadPhoneTable(const std::string& path, PhoneTable& phones, std::string& error) {
    std::vector<ListEntry> entries;
    if (!ReadListFile(path, entries, error)) return false;
    for (const ListEntry& e : entries) {
        std::vector<std::string> words = SplitWords(e.rest);
        if (words.empty() || words.size() > 2 || e.name.size() > kMaxPhoneLetters ||
            phones.count(e.name) != 0) {
            error = Where(path, e.line) +
                    "expected a new phone, its espeak-ng mnemonic and "
                    "optionally its carrier";
            return false;
        }
        phones[e.name] = {words[0], words.size() == 2 ? words[1] : ""};
        // A phone whose name does not start with a vowel letter may not have a carrier that begins
        // with "|".
        if (!IsVowelLetter(e.name[0]) && words.size() == 2 && words[1].find('|') == 0) {
            error = Where(path, e.line) + "a carrier needs a sound before the phone";
            return false;
        }
    }
    return true;
}

bool ReadUnitList(const std::string& path, const PhoneTable& phones, std::vector<UnitRecipe>& units,
                  std::string& error) {
    std::vector<ListEntry> entries;
    if (!ReadListFile(path, entries, error)) return false;
    std::set<std::string> seen;
    for (const ListEntry& e : entries) {
        std::string why;
        // Remembers where this entry's units begin, so only they are checked against the names
        // seen so far.
        size_t before = units.size();
        bool ok = true;
        if (e.name == "matrix") {
            ok = AddMatrix(e.rest, phones, units, why);
        } else if (e.name == "each") {
            // Once a token fails, `ok &&` skips AddUnit for the tokens after it.
            for (const std::string& token : SplitWords(e.rest))
                ok = ok && AddUnit(token, "", phones, units, why);
        } else {
            ok = AddUnit(e.name, e.rest, phones, units, why);
        }
        for (size_t i = before; ok && i < units.size(); ++i) {
            // Duplicates are found by unit name, not by token. "ka" and "KA" both give "$KA", so
            // they collide, and so do repeats within one matrix.
            if (!seen.insert(units[i].name).second) {
                why = units[i].name + " is listed twice";
                ok = false;
            }
        }
        if (!ok) {
            error = Where(path, e.line) + why;
            return false;
        }
    }
    return true;
}

bool BuildUnitDatabase(const std::vector<UnitRecipe>& units, const std::string& outDir,
                       const std::string& baseName, int wordsPerMinute, double tempo,
                       std::string& error) {
    if (!StartSpeechSource(wordsPerMinute, kUnitPitchRange)) {
        error = "espeak-ng pt-br voice not available";
        return false;
    }
    std::vector<UnitRecipe> sorted = units;
    // std::string's operator< compares bytes, the same order FindDiphoneUnit's binary search
    // expects.
    std::sort(sorted.begin(), sorted.end(),
              [](const UnitRecipe& a, const UnitRecipe& b) { return a.name < b.name; });
    std::string index;
    std::string data;
    for (const UnitRecipe& recipe : sorted) {
        std::vector<std::uint8_t> sound;
        // The first unit that fails aborts the build before either file is opened.
        if (!SoundOfUnit(recipe, tempo, sound, error)) return false;
        // Each record takes 15 bytes: the name length, the name padded to 8 bytes, a 2-byte sample
        // count and a 4-byte offset.
        index.push_back(static_cast<char>(recipe.name.size()));
        index += recipe.name;
        index.append(kMaxUnitName - recipe.name.size(), '\0');
        PutLittleEndian(index, static_cast<std::uint32_t>(sound.size()), 2);
        // The offset is the size of the samples file before this unit is appended. If the first
        // unit has 1000 samples, the second starts at 1000.
        PutLittleEndian(index, static_cast<std::uint32_t>(data.size()), 4);
        data.append(sound.begin(), sound.end());
    }
    std::string base = outDir + "/" + baseName;
    std::ofstream ind(base + ".IND", std::ios::binary);
    std::ofstream dif(base + ".DIF", std::ios::binary);
    ind.write(index.data(), static_cast<std::streamsize>(index.size()));
    dif.write(data.data(), static_cast<std::streamsize>(data.size()));
    // Closing first flushes the streams, so a failed write shows in the state checked below.
    ind.close();
    dif.close();
    if (!ind || !dif) {
        error = base + ".IND/.DIF: cannot be written";
        return false;
    }
    return true;
}
