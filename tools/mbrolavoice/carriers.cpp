/*
 * Reads a voice's phoneme table and diphone inventory, and builds for each diphone the espeak-ng
 * phoneme input of a carrier word that contains it. ReadVoicePhones fills the
 * name-to-mnemonic-and-kind map, and ReadInventory checks both halves of every diphone against
 * that map, so ReadVoicePhones runs first. CarrierFor looks both halves up with at, so it expects
 * names that passed that check. A carrier is first a list of mnemonics, then one joined string,
 * with Join adding syllable marks where espeak-ng would merge neighbours.
 */
#include "carriers.h"

#include <fstream>
#include <set>

#include "list_file.h"

namespace {

// A line of only blanks gives an empty string before any substr is taken.
std::string Trim(const std::string& s) {
    std::size_t b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return "";
    return s.substr(b, s.find_last_not_of(" \t\r") - b + 1);
}

// espeak-ng reads "t" or "d" before a sibilant as one affricate, and "n" before "^" as the
// palatal nasal; a syllable mark keeps them apart.
std::string Join(const std::string& a, const std::string& b) {
    // a is the whole carrier joined so far, so only its last character matters: t followed by s
    // gives t-s.
    bool stop = !a.empty() && (a.back() == 't' || a.back() == 'd');
    bool sibilant = !b.empty() && std::string("sSzZ").find(b[0]) != std::string::npos;
    bool merges = (stop && sibilant) || (!a.empty() && a.back() == 'n' && b.rfind("^", 0) == 0);
    return a + (merges ? "-" : "") + b;
}

}  // namespace

bool ReadVoicePhones(const std::string& path, VoicePhones& phones, std::string& error) {
    std::vector<ListEntry> entries;
    if (!ReadListFile(path, entries, error)) return false;
    for (const ListEntry& e : entries) {
        std::vector<std::string> words = SplitWords(e.rest);
        // Each entry needs exactly two words after its name: the mnemonic and a one-letter kind
        // out of v, c, s and p. A repeated name replaces the earlier entry.
        if (words.size() != 2 || words[1].size() != 1 ||
            std::string("vcsp").find(words[1]) == std::string::npos) {
            error = path + ":" + std::to_string(e.line) + ": expected name, mnemonic and kind";
            return false;
        }
        phones[e.name] = {words[0], words[1][0]};
    }
    return true;
}

bool ReadInventory(const std::string& path, const VoicePhones& phones,
                   std::vector<DiphoneName>& diphones, std::string& error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path + ": cannot be read";
        return false;
    }
    std::set<std::string> seen;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        line = Trim(line);
        if (line.empty() || line[0] == ';' || line[0] == '!' || line[0] == '*') continue;
        std::size_t dash = line.find('-');
        DiphoneName d{line.substr(0, dash), dash == std::string::npos ? "" : line.substr(dash + 1)};
        if (!phones.count(d.left) || !phones.count(d.right)) {
            error = path + ":" + std::to_string(number) + ": " + line + " is not two phonemes";
            return false;
        }
        // A repeat of the same trimmed line is dropped, and the first copy keeps its place in the
        // order.
        if (seen.insert(line).second) diphones.push_back(d);
    }
    return true;
}

// "pa" or "pat" before, "a" or "ta" after, so that every vowel stands between consonants
// and every consonant next to a vowel; the diphone's vowel (or the one nearest) is stressed.
Carrier CarrierFor(const DiphoneName& diphone, const VoicePhones& phones, int variant) {
    // At variant 0, a consonant then a vowel gives p, a, the consonant, the stressed vowel, t, a,
    // with first 2. A vowel then a consonant gives p, a, t, the stressed vowel, the consonant, a,
    // with first 3. A leading pause leaves first at 0, and when the right phone is no vowel the
    // closing a is stressed.
    bool split = variant == 1;
    const VoicePhone& x = phones.at(diphone.left);
    const VoicePhone& y = phones.at(diphone.right);
    std::vector<std::string> said;
    std::size_t first = 0;
    auto stressed = [variant](const VoicePhone& p) {
        return p.kind == 'v' && variant != 2 ? "'" + p.espeak : p.espeak;
    };
    if (x.kind != 'p') {
        if (x.kind == 'v') {
            said = {"p", "a", "t"};
        } else {
            said = {"p", y.kind == 'v' ? "a" : "'a"};
        }
        first = said.size();
        said.push_back(stressed(x));
    }
    if (y.kind != 'p') {
        said.push_back(x.kind == 'v' ? y.espeak : stressed(y));
        if (y.kind == 'v') {
            said.insert(said.end(), {"t", "a"});
        } else {
            said.push_back("a");
        }
    }
    if (x.kind == 'p' && y.kind != 'v') said.back() = "'a";
    if (variant == 2 && x.kind != 'p') said[1] = "'a";
    if (variant == 3) {
        for (std::size_t i = 0; i < said.size(); ++i) {
            if (i == first || (i == first + 1 && x.kind != 'p')) continue;  // the diphone itself
            if (said[i] == "a") said[i] = "i";
            if (said[i] == "'a") said[i] = "'i";
        }
    }
    Carrier c;
    c.first = first;
    c.text = "[[";
    std::string joined;
    // For variant 1, the diphone's second phone is attached with a bare dash instead of through
    // Join, so the mark is there even where Join would add none. said keeps each mnemonic without
    // its stress mark.
    for (std::size_t i = 0; i < said.size(); ++i) {
        const std::string& s = said[i];
        joined = split && i == first + 1 && x.kind != 'p' ? joined + "-" + s : Join(joined, s);
        c.said.push_back(s[0] == '\'' ? s.substr(1) : s);
    }
    c.text += joined + "]]";
    return c;
}
