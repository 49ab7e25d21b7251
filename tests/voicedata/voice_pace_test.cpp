// The speed levels' databases: a faster level is made of shorter units, and no level has shortened
// a unit so far that the vowel it carries is lost (a syllable the listener would miss).
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>

#include "speech/config.h"
#include "tests/voicedata/voice_data.h"
#include "tradutor/diphone_stages.h"

namespace {

// A unit carrying a vowel keeps at least 40 ms, and its loudest 10 ms are clearly voiced (8-bit
// deviation from silence; the voice's vowels reach 15 to 30).
constexpr std::size_t kLeastVowelUnit = 441;
constexpr std::size_t kLoudnessWindow = 110;
constexpr double kLeastVowelLoudness = 8;

struct LevelUnits {
    std::map<std::string, std::vector<std::uint8_t>> sounds;
    std::size_t totalSamples = 0;
};

LevelUnits ReadLevel(int level) {
    setenv("KELMAR_WINDIR", ShareDir().c_str(), 1);
    std::string folder = ReadConfigValue("TRADUTOR", "DIRDIFONES");
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string base =
        folder + ReadConfigValue("SINTETIZADOR", "DIFONES" + std::to_string(level));
    const std::vector<std::uint8_t> ind = ReadBytes(base + ".IND");
    const std::vector<std::uint8_t> dif = ReadBytes(base + ".DIF");
    LevelUnits units;
    for (const DiphoneIndexEntry& e : ParseDiphoneIndex(ind.data(), ind.size())) {
        if (e.dataOffset < 0 || std::size_t(e.dataOffset) + e.sampleCount > dif.size()) continue;
        auto from = dif.begin() + e.dataOffset;
        units.sounds[std::string(e.name())] = {from, from + e.sampleCount};
        units.totalSamples += e.sampleCount;
    }
    return units;
}

bool CarriesVowel(const std::string& name) {
    return name.find_first_of("AEIOU") != std::string::npos;
}

double LoudestWindow(const std::vector<std::uint8_t>& sound) {
    double loudest = 0;
    for (std::size_t at = 0; at + kLoudnessWindow <= sound.size(); at += kLoudnessWindow / 2) {
        double sum = 0;
        for (std::size_t i = at; i < at + kLoudnessWindow; ++i)
            sum += (sound[i] - 128.0) * (sound[i] - 128.0);
        loudest = std::max(loudest, std::sqrt(sum / kLoudnessWindow));
    }
    return loudest;
}

TEST(VoicePace, EveryVowelUnitKeepsItsVowelAtEveryLevel) {
    for (int level = 1; level <= 5; ++level) {
        LevelUnits units = ReadLevel(level);
        ASSERT_FALSE(units.sounds.empty()) << "level " << level;
        for (const auto& [name, sound] : units.sounds) {
            if (!CarriesVowel(name)) continue;
            EXPECT_GE(sound.size(), kLeastVowelUnit) << name << " at level " << level;
            EXPECT_GE(LoudestWindow(sound), kLeastVowelLoudness) << name << " at level " << level;
        }
    }
}

TEST(VoicePace, EachLevelIsMadeOfShorterUnitsThanTheOneBelow) {
    LevelUnits slower = ReadLevel(1);
    for (int level = 2; level <= 5; ++level) {
        LevelUnits faster = ReadLevel(level);
        EXPECT_LT(faster.totalSamples, slower.totalSamples) << "level " << level;
        std::size_t longer = 0;
        for (const auto& [name, sound] : faster.sounds) {
            auto below = slower.sounds.find(name);
            if (below != slower.sounds.end() && sound.size() > below->second.size()) ++longer;
        }
        // espeak-ng's own timing may lengthen a rare unit a little from one rate to the next.
        EXPECT_LE(longer, faster.sounds.size() / 20) << "level " << level;
        slower = std::move(faster);
    }
}

TEST(VoicePace, WordGapsAndPausesShrinkAsTheLevelRises) {
    setenv("KELMAR_WINDIR", ShareDir().c_str(), 1);
    for (const char* key : {"INTERPAL", "PAUSAPONTO", "PAUSAVIRG", "PAUSADOISPONTOS"}) {
        long previous = -1;
        for (int level = 5; level >= 1; --level) {
            ConfigNumber value =
                ConfigInteger(ReadConfigValue("SINTETIZADOR", key + std::to_string(level)));
            ASSERT_TRUE(value.valid) << key << level;
            EXPECT_GT(value.value, previous) << key << level;
            previous = value.value;
        }
    }
}

}  // namespace
