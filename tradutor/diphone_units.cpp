// Saying tokens: syllables split into phones, phones into unit names, unit names taken apart
// when the database lacks them, and the samples appended to SpeechBuffer.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/os/files.h"
#include "tradutor/diphone_state.h"

namespace {

// SayPhoneme looks at no more than the first 12 characters of a token.
constexpr std::size_t kPhonemeWidth = 12;
// SayUnitAt cuts names to this width, and SayPhoneme stops adding letters once a name reaches it.
constexpr std::size_t kUnitNameWidth = 12;
// This is the room for samples after the header, 63956 bytes. Each read goes into one piece of at
// most this size, so a flushed buffer always has room for it.
constexpr std::size_t kBlockCapacity = kSpeechBufferSize - kWaveHeaderSize;
// The midpoint of unsigned 8-bit samples, which is the level of silence in 8-bit PCM.
constexpr std::uint8_t kSilence = 128;
// Silence is written in whole blocks, so AppendSilence turns 150 samples into 100 and 50 into
// none.
constexpr int kSilenceBlock = 100;
constexpr int kNoiseSamples = 300;
// Taking a missing name apart always shortens it within two steps; the bound only guards
// against names no rule file should produce.
constexpr int kMaxUnitDepth = 16;

// strchr finds the string's terminator when asked for '\0', so '\0' has to be excluded by hand.
// The glides 'w' and 'y' count as vowels here.
bool IsSynthVowel(char c) {
    return std::strchr("AEIOUaeiouwy", c) != nullptr && c != '\0';
}
bool IsSynthConsonant(char c) {
    return c != '\0' && std::strchr("bcdfgjklmnpqrstvxz", c);
}
bool IsGlide(char c) {
    return c == 'w' || c == 'y';
}
bool IsVowelMark(char c) {
    return c == '^' || c == '~';
}
bool IsUpperVowel(char c) {
    return c != '\0' && std::strchr("AEIOU", c);
}
// Converts ASCII letters only, whatever the locale.
char Upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Appends count bytes of file (from offset, or from where it stands when offset is negative
// and fromCurrent is set), in pieces when they do not fit one block.
void AppendFileSamples(std::FILE* file, long offset, bool fromCurrent, std::size_t count) {
    // A count of 70000 is read as 63956 samples and then 6044. Before each piece, EnsureBufferRoom
    // may play the full buffer and wait, and a key pressed meanwhile stops the appending.
    DiphoneSynth& s = Synth();
    if (!s.buffer || !file) return;
    // A negative offset or a failed seek appends nothing.
    if (!fromCurrent && (offset < 0 || std::fseek(file, offset, SEEK_SET) != 0)) return;
    while (count > 0) {
        const std::size_t piece = std::min(count, kBlockCapacity);
        EnsureBufferRoom(piece);
        if (s.stoppedByKey) return;
        const std::size_t got = std::fread(s.buffer.get() + s.fill, 1, piece, file);
        s.fill += got;
        count -= piece;
        // A short read ends the appending after keeping the bytes it did get.
        if (got < piece) return;
    }
}

// Declared ahead because SayUnitAt and TakeUnitApart call each other.
void SayUnitAt(std::string_view name, bool stressed, double factor, int depth);

void TakeUnitApart(const std::string& name, bool stressed, double factor, int depth) {
    const std::size_t n = name.size();
    const auto endsWith = [&name](std::string_view tail) { return name.ends_with(tail); };
    // A missing "$KA" is said as "$K" at 0.9 of the factor, then "$A". Names that fit none of the
    // three cases, such as "$KR" or "_97", add nothing.
    if (IsSynthVowel(name.back())) {
        SayUnitAt(name.substr(0, n - 1), stressed, 0.9 * factor, depth + 1);
        SayUnitAt(std::string("$") + name.back(), stressed, factor, depth + 1);
    } else if (endsWith("CIRC") && n > 6) {
        SayUnitAt(name.substr(0, n - 5), stressed, 0.9 * factor, depth + 1);
        SayUnitAt("$" + name.substr(n - 5), stressed, factor, depth + 1);
    } else if (endsWith("TIL")) {
        const std::string base = name.substr(0, n - 3);
        const char last = base.empty() ? '\0' : Upper(base.back());
        if (last == 'I' || last == 'U') {
            SayUnitAt(base, stressed, 0.9 * factor, depth + 1);
        } else {
            SayUnitAt(base + "CIRC", true, 0.9 * factor, depth + 1);
        }
        SayUnitAt("$nn", false, 0.9, depth + 1);
    }
}

void SayUnitAt(std::string_view unit, bool stressed, double factor, int depth) {
    const std::string name(unit.substr(0, kUnitNameWidth));
    if (name.empty() || depth > kMaxUnitDepth) return;
    // Names beginning with '_' are recordings in the letters folder. All others come from the
    // index.
    const bool found =
        name[0] == '_' ? AppendLetterSound(name) : AppendUnit(name, stressed, factor);
    if (found) return;
    // A missing name of two characters or fewer, such as "$K", is not taken apart any further.
    if (name.size() <= 2) {
        AppendNoise();  // a missing short unit stays audible as a gap
        return;
    }
    TakeUnitApart(name, stressed, factor, depth);
}

}  // namespace

void SayUnit(std::string_view name, bool stressed, double factor) {
    SayUnitAt(name, stressed, factor, 0);
}

bool AppendUnit(std::string_view name, bool stressed, double factor) {
    DiphoneSynth& s = Synth();
    std::string upper(name);
    // Names are upper-cased for the lookup, as UnitNameOf writes them into the index.
    std::transform(upper.begin(), upper.end(), upper.begin(), Upper);
    const DiphoneIndexEntry* unit = FindDiphoneUnit(s.index, upper);
    if (!unit) return false;
    long kept = unit->sampleCount;
    // Units longer than two characters lose unitCut samples from their end when unstressed. For
    // 2000 samples with a cut of 400, 1600 are kept. For 500 with a cut of 400 and leastKept 300,
    // 100 is below the floor, so 300 are kept. A floor above the whole keeps the whole unit.
    if (!stressed && name.size() > 2) {
        const long whole = kept;
        kept = whole - s.unitCut;
        if (kept < s.leastKept) kept = std::min<long>(whole, s.leastKept);
        kept = std::clamp<long>(kept, 0, whole);
    }
    // The factor scales the kept length and truncates it: 1600 × 0.9 gives 1440, read from the
    // unit's start. A unit whose count comes to 0 still counts as found.
    const long count = static_cast<long>(static_cast<double>(kept) * factor);
    if (count > 0)
        AppendFileSamples(s.data, unit->dataOffset, false, static_cast<std::size_t>(count));
    return true;
}

std::uint32_t FindWaveData(std::FILE* file) {
    // Chunk tags are compared without regard to case.
    auto tagIs = [](const std::uint8_t* tag, const char* expected) {
        for (int i = 0; i < 4; ++i) {
            const char c = static_cast<char>(tag[i]);
            if (Upper(c) != Upper(expected[i])) return false;
        }
        return true;
    };
    auto sizeOf = [](const std::uint8_t* header) {
        return static_cast<std::uint32_t>(header[4]) |
               (static_cast<std::uint32_t>(header[5]) << 8) |
               (static_cast<std::uint32_t>(header[6]) << 16) |
               (static_cast<std::uint32_t>(header[7]) << 24);
    };
    std::uint8_t riff[12];
    // The 12-byte RIFF header is read, but only its first tag is checked.
    if (std::fread(riff, 1, 12, file) != 12 || !tagIs(riff, "RIFF")) return 0;
    std::uint8_t chunk[8];
    if (std::fread(chunk, 1, 8, file) != 8 || !tagIs(chunk, "fmt ")) return 0;
    // Each chunk's body is skipped by its stated size until a "data" chunk is reached. The file is
    // left at that chunk's samples.
    std::uint32_t skip = sizeOf(chunk);
    for (;;) {
        if (std::fseek(file, static_cast<long>(skip), SEEK_CUR) != 0) return 0;
        if (std::fread(chunk, 1, 8, file) != 8) return 0;
        if (tagIs(chunk, "data")) return sizeOf(chunk);
        skip = sizeOf(chunk);
    }
}

bool AppendLetterSound(std::string_view name) {
    DiphoneSynth& s = Synth();
    // "_97" is read from "_97.wav" in the letters folder. A file without samples counts as
    // missing.
    std::FILE* file = plat::OpenFile(s.lettersFolder + std::string(name) + ".wav", "rb");
    if (!file) return false;
    const std::uint32_t size = FindWaveData(file);
    if (size > 0) AppendFileSamples(file, 0, true, size);
    std::fclose(file);
    return size > 0;
}

void AppendSilence(int samples) {
    DiphoneSynth& s = Synth();
    if (!s.buffer) return;
    // samples / kSilenceBlock whole blocks are written, and the remainder is dropped.
    for (int block = 0; block < samples / kSilenceBlock; ++block) {
        EnsureBufferRoom(kSilenceBlock);
        if (s.stoppedByKey) return;
        std::memset(s.buffer.get() + s.fill, kSilence, kSilenceBlock);
        s.fill += kSilenceBlock;
    }
}

void AppendNoise() {
    DiphoneSynth& s = Synth();
    if (!s.buffer) return;
    EnsureBufferRoom(kNoiseSamples);
    if (s.stoppedByKey) return;
    // Values spread around the silence level of 128. The generator is stored in Synth with a fixed
    // seed, so every run of the program gives the same noise sequence, continued from one call to
    // the next.
    std::uniform_int_distribution<int> level(88, 167);
    for (int i = 0; i < kNoiseSamples; ++i) {
        s.buffer[s.fill++] = static_cast<std::uint8_t>(level(s.noise));
    }
}

void SayPhoneme(std::string_view token, double factor) {
    DiphoneSynth& s = Synth();
    token = token.substr(0, std::min(token.size(), kPhonemeWidth));
    if (token.empty()) return;
    if (token[0] == '_') {
        if (token.size() < 2) return;
        // A token such as "_a" becomes "_97", the byte value of its second character.
        SayUnit("_" + std::to_string(static_cast<unsigned char>(token[1])), s.stressed, factor);
        return;
    }
    bool setStressed = false;
    std::string name = "$";
    for (const char c : token) {
        // An upper-case vowel marks stress for the rest of this token. The flag is reset
        // afterwards only if this call set it.
        if (IsUpperVowel(c)) {
            s.stressed = true;
            setStressed = true;
        }
        // A mark closes the name so far, so "a~o" is said as "$aTIL" and then "$o".
        if (IsVowelMark(c)) {
            // A mark with no phone before it has nothing to close or nasalise.
            if (name.size() > 1) SayUnit(name + (c == '^' ? "CIRC" : "TIL"), s.stressed, factor);
            name = "$";
        } else if (name.size() < kUnitNameWidth) {
            name += c;
        }
    }
    if (name.size() > 1) SayUnit(name, s.stressed, factor);
    if (setStressed) s.stressed = false;
}

void SaySyllable(std::string_view t, double factor) {
    const std::size_t n = t.size();
    if (n == 0) return;
    if (n == 1) {
        SayPhoneme(t, factor);
        return;
    }
    const char last = t[n - 1];
    const char beforeLast = t[n - 2];
    // A leading consonant cluster is split off one consonant at a time.
    if (n > 2 && IsSynthConsonant(t[0]) && IsSynthConsonant(t[1]) && !t.starts_with("dj") &&
        !t.starts_with("nh") && !t.starts_with("rr") && !t.starts_with("ks") &&
        !t.starts_with("tch")) {
        // "bra" is said as "b", at factor 1.0, then "ra". The listed digraphs stay whole.
        SayPhoneme(t.substr(0, 1), 1.0);
        SaySyllable(t.substr(1), factor);
        return;
    }
    // "arr" is said as "a" then "rr".
    if (n > 2 && t.ends_with("rr")) {
        SaySyllable(t.substr(0, n - 2), factor);
        SayPhoneme("rr", factor);
        return;
    }
    // "kal" is said as "ka" then "l". Since 's' is a consonant, this branch takes every token of
    // three or more characters that ends in "s".
    if (n > 2 && IsSynthConsonant(last)) {
        SaySyllable(t.substr(0, n - 1), factor);
        SaySyllable(t.substr(n - 1), factor);
        return;
    }
    if (IsGlide(last)) {
        // "kaw" is said as "ka" at 0.6, then "aw".
        if (IsSynthVowel(beforeLast) && n > 2) {
            SaySyllable(t.substr(0, n - 1), 0.6);
            SayPhoneme(t.substr(n - 2), factor);
            return;
        }
        // "ka~w" is said as "ka^" at 0.6, then "aw~", which SayPhoneme names "$awTIL". "ka^w"
        // gives "ka^" and "aw^".
        if (IsVowelMark(beforeLast) && n > 3) {
            // Before a nasal glide the vowel is said closed; the glide carries the nasality.
            const std::string head = beforeLast == '~' ? std::string(t.substr(0, n - 2)) + "^"
                                                       : std::string(t.substr(0, n - 1));
            SaySyllable(head, 0.6);
            const char glide[] = {t[n - 3], last, beforeLast};
            SayPhoneme(std::string_view(glide, 3), factor);
            return;
        }
        // "a~w" is said as the single phoneme "aw~".
        if (IsVowelMark(beforeLast) && n == 3) {
            const char glide[] = {t[0], last, beforeLast};
            SayPhoneme(std::string_view(glide, 3), factor);
            return;
        }
    }
    // Only two-character tokens such as "as" reach this branch: "a" is said at 0.7, then "s". "_s"
    // is left for the character recording.
    if (t != "_s" && last == 's') {
        SaySyllable(t.substr(0, n - 1), 0.7);
        SayPhoneme("s", factor);
        return;
    }
    // What is left is said as one name: "ka" looks up "$ka".
    SayPhoneme(t, factor);
}
