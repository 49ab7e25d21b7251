// The unit names a phoneme string makes the synthesizer look up, found by walking the same
// decomposition as SpeakPhonemes (tokens, syllables, phones, units) without reading or playing
// any sound. The voice data check uses it to prove that every name the shipped rules can produce
// is in the shipped database, or is taken apart into names that are.
#include <cstring>
#include <string>
#include <vector>

#include "tradutor/diphone.h"
#include "tradutor/diphone_stages.h"

namespace {

// Phoneme tokens are cut to 12 bytes; a name is "$" plus at most 11 bytes.
constexpr std::size_t kPhonemeWidth = 12;
constexpr std::size_t kUnitNameWidth = 12;

// The glides w and y count as vowels here.
bool IsVowelOfUnits(char c) {
    return c != '\0' && std::strchr("AEIOUaeiouwy", c) != nullptr;
}
bool IsConsonantOfUnits(char c) {
    return c != '\0' && std::strchr("bcdfgjklmnpqrstvxz", c);
}
bool IsGlideOfUnits(char c) {
    return c == 'w' || c == 'y';
}
bool IsMarkOfUnits(char c) {
    return c == '^' || c == '~';
}

// A token starting with "_" gives "_" and the decimal code of its second byte: "_a" gives "_97".
// Otherwise each ^ or ~ closes the current name with CIRC or TIL: "a~o" gives "$aTIL" and then
// "$o".
void CollectPhoneme(std::string_view token, std::vector<std::string>& names) {
    token = token.substr(0, kPhonemeWidth);
    if (!token.empty() && token[0] == '_') {
        if (token.size() > 1)
            names.push_back("_" + std::to_string(static_cast<unsigned char>(token[1])));
        return;
    }
    std::string name = "$";
    for (char c : token) {
        if (c == '^' || c == '~') {
            names.push_back(name + (c == '^' ? "CIRC" : "TIL"));
            name = "$";
        } else if (name.size() < kUnitNameWidth) {
            name += c;
        }
    }
    if (name != "$") names.push_back(name);
}

// The splits of a syllable token, in the order SaySyllable makes them.
void CollectSyllable(std::string_view t, std::vector<std::string>& names) {
    const std::size_t n = t.size();
    if (n == 0) return;
    if (n == 1) return CollectPhoneme(t, names);
    // A leading pair of consonants other than dj, nh, rr, ks or tch splits off the first one:
    // "pra" gives "$p" and then "ra".
    const std::string_view two = t.substr(0, 2);
    if (n > 2 && IsConsonantOfUnits(t[0]) && IsConsonantOfUnits(t[1]) && two != "dj" &&
        two != "nh" && two != "rr" && two != "ks" && t.substr(0, 3) != "tch") {
        CollectPhoneme(t.substr(0, 1), names);
        return CollectSyllable(t.substr(1), names);
    }
    // "karr" gives "ka" and then "$rr".
    if (n > 2 && t.ends_with("rr")) {
        CollectSyllable(t.substr(0, n - 2), names);
        return CollectPhoneme("rr", names);
    }
    // A final consonant is split off as its own syllable: "mal" gives "ma" and "l".
    if (n > 2 && IsConsonantOfUnits(t[n - 1])) {
        CollectSyllable(t.substr(0, n - 1), names);
        return CollectSyllable(t.substr(n - 1), names);
    }
    // "pai" gives "pa" and "$ai". "pa~w" gives "pa^" and "$awTIL" (the phone is "aw~"); "a~w"
    // alone gives "$awTIL".
    if (IsGlideOfUnits(t[n - 1])) {
        const char before = t[n - 2];
        if (IsVowelOfUnits(before) && n > 2) {
            CollectSyllable(t.substr(0, n - 1), names);
            return CollectPhoneme(t.substr(n - 2), names);
        }
        if (IsMarkOfUnits(before) && n > 3) {
            std::string head(t.substr(0, before == '~' ? n - 2 : n - 1));
            if (before == '~') head += '^';
            CollectSyllable(head, names);
            return CollectPhoneme(std::string{t[n - 3], t[n - 1], t[n - 2]}, names);
        }
        if (IsMarkOfUnits(before) && n == 3)
            return CollectPhoneme(std::string{t[0], t[2], t[1]}, names);
    }
    // A final "s" after three or more bytes is already split off above, so this case handles only
    // two-byte tokens such as "as".
    if (t != "_s" && t[n - 1] == 's') {
        CollectSyllable(t.substr(0, n - 1), names);
        return CollectPhoneme("s", names);
    }
    CollectPhoneme(t, names);
}

}  // namespace

// Pause tokens give no names. The loop also ends when a token does not move the cursor.
std::vector<std::string> PhonemeUnitNames(const std::string& phonemes) {
    std::vector<std::string> names;
    std::size_t cursor = 0;
    while (cursor < phonemes.size()) {
        const std::size_t before = cursor;
        PhonemeToken token = NextPhonemeToken(phonemes, cursor);
        if (!token.pause) CollectSyllable(token.text, names);
        if (cursor <= before) break;
    }
    return names;
}

// "$pa" gives "$p" and "$a". "$paCIRC" gives "$p" and "$aCIRC". "$paTIL" gives "$paCIRC" and
// "$nn", and "$iTIL" gives "$i" and "$nn". Names starting with "_", and names matching no case,
// give nothing.
std::vector<std::string> UnitFallbackParts(const std::string& name) {
    const std::size_t n = name.size();
    if (n == 0 || name[0] == '_') return {};
    if (IsVowelOfUnits(name.back())) return {name.substr(0, n - 1), std::string("$") + name.back()};
    if (name.ends_with("CIRC") && n > 6) return {name.substr(0, n - 5), "$" + name.substr(n - 5)};
    if (name.ends_with("TIL")) {
        std::string base = name.substr(0, n - 3);
        char last = base.empty() ? '\0' : base.back();
        if (last == 'I' || last == 'U' || last == 'i' || last == 'u') return {base, "$nn"};
        return {base + "CIRC", "$nn"};
    }
    return {};
}
