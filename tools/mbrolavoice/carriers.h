// What the br4 voice is made of: its phonemes with espeak-ng's mnemonic for each, the diphone
// inventory, and the carrier word each diphone is cut from.
#pragma once
#include <map>
#include <string>
#include <vector>

struct VoicePhone {
    std::string espeak;
    char kind = 'c';  // 'v' vowel, 'c' consonant or glide, 's' stop or affricate, 'p' pause
};
using VoicePhones = std::map<std::string, VoicePhone>;

struct DiphoneName {
    std::string left, right;
};

bool ReadVoicePhones(const std::string& path, VoicePhones& phones, std::string& error);
// The inventory file: one diphone a line, "left-right"; lines starting with ";", "!" or "*" are
// remarks. Every name must be a phoneme of `phones`.
bool ReadInventory(const std::string& path, const VoicePhones& phones,
                   std::vector<DiphoneName>& diphones, std::string& error);

// The carrier of a diphone: espeak-ng phoneme input, the phones it says, and the
// index among them of the diphone's first spoken phone (its left phone, or its right one when
// the left is the pause).
struct Carrier {
    std::string text;
    std::vector<std::string> said;  // the mnemonics in order
    std::size_t first = 0;
};
// Variant 0 is the plain carrier; 1 puts a syllable mark between the two phones, for pairs that
// espeak-ng would otherwise say as one sound; 2 stresses the carrier's first vowel instead of
// the diphone's, for a vowel that espeak-ng says unevenly under stress; 3 says the carrier
// with i instead of a around the diphone, for consonants that espeak-ng shapes for an i.
inline constexpr int kCarrierVariants = 4;
Carrier CarrierFor(const DiphoneName& diphone, const VoicePhones& phones, int variant);
