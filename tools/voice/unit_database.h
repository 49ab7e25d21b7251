// The diphone voice database: the units listed in units.txt, spelt in the phone letters of
// phones.txt, synthesized and cut, and written as NAME.IND (sorted 15-byte records) and NAME.DIF
// (the samples).
#pragma once
#include <map>
#include <string>
#include <vector>

struct Phone {
    std::string espeak;   // espeak-ng mnemonic
    std::string carrier;  // for a consonant said alone: "before|phone|after", else empty
};
using PhoneTable = std::map<std::string, Phone>;

struct UnitRecipe {
    std::string name;    // "$KA", "$ECIRC", "$AWTIL"
    std::string before;  // espeak phonemes said before the unit and cut away
    std::string unit;    // espeak phonemes of the unit itself
    std::string after;   // said after it and cut away
};

// The name the synthesizer looks up for a phone token: "$" and the letters in upper case,
// "^" written as CIRC and "~" as TIL ("ka^" gives "$KACIRC").
std::string UnitNameOf(const std::string& token);
bool ReadPhoneTable(const std::string& path, PhoneTable& phones, std::string& error);
bool ReadUnitList(const std::string& path, const PhoneTable& phones, std::vector<UnitRecipe>& units,
                  std::string& error);
// The units are synthesized at `wordsPerMinute` and then made `tempo` times as long (at most 1)
// with their pitch kept (CompressTime): espeak-ng alone cannot say isolated units fast enough
// for the fastest levels without losing sounds.
bool BuildUnitDatabase(const std::vector<UnitRecipe>& units, const std::string& outDir,
                       const std::string& baseName, int wordsPerMinute, double tempo,
                       std::string& error);
