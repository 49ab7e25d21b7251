// The shipped rules against the shipped units: what the rules make of Portuguese words is said
// with units that the database holds, and common words come out as a speaker would say them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/cp1252.h"
#include "tests/voicedata/voice_data.h"
#include "tradutor/diphone.h"
#include "tradutor/diphone_stages.h"
#include "tradutor/rules.h"

namespace {

const char* const kWordList = "/usr/share/dict/brazilian";
// Names SayUnit takes apart go at most this deep before the check gives up on them.
constexpr int kMaxFallbackDepth = 8;

std::string Upper(std::string name) {
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name;
}

std::string UnitsOf(const std::string& phonemes) {
    std::string joined;
    for (const std::string& name : PhonemeUnitNames(phonemes))
        joined += (joined.empty() ? "" : " ") + Upper(name);
    return joined;
}

class ShippedRules : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string dir = ShareDir() + "/difones/";
        loaded_ = LoadSoundRules(dir + "regras.rgr") && LoadWordExceptions(dir + "portug.exc");
        std::vector<std::uint8_t> ind = ReadBytes(dir + "DIFONES3.IND");
        index_ = ParseDiphoneIndex(ind.data(), ind.size());
    }
    static void TearDownTestSuite() { FreeSoundRules(); }

    // True when SayUnit finds the name, or takes it apart into names it finds; a missing name
    // of one or two characters would be noise, a longer one that cannot be taken apart silence.
    bool Sayable(const std::string& name, int depth = 0) {
        if (name.empty() || depth > kMaxFallbackDepth) return false;
        if (name[0] == '_') {
            return std::filesystem::exists(ShareDir() + "/letras/" + name + ".wav");
        }
        if (FindDiphoneUnit(index_, Upper(name)) != nullptr) return true;
        if (name.size() <= 2) return false;
        std::vector<std::string> parts = UnitFallbackParts(name);
        if (parts.empty()) return false;
        for (const std::string& part : parts) {
            if (!Sayable(part, depth + 1)) return false;
        }
        return true;
    }

    static bool loaded_;
    static std::vector<DiphoneIndexEntry> index_;
};
bool ShippedRules::loaded_ = false;
std::vector<DiphoneIndexEntry> ShippedRules::index_;

TEST_F(ShippedRules, EveryWordOfTheDictionaryIsSaidWithUnitsOfTheDatabase) {
    ASSERT_TRUE(loaded_);
    ASSERT_FALSE(index_.empty());
    std::ifstream words(kWordList);
    ASSERT_TRUE(words) << kWordList << " (Debian package wbrazilian) is needed";
    std::map<std::string, std::string> unsayable;  // name -> first word that needed it
    std::set<std::string> checked;
    std::string line;
    std::size_t count = 0;
    while (std::getline(words, line)) {
        std::string word = plat::Utf8ToCp1252(line);
        ++count;
        for (const std::string& name : PhonemeUnitNames(TextToPhonemes(word))) {
            if (!checked.insert(name).second) continue;
            if (!Sayable(name)) unsayable.emplace(name, line + " -> " + TextToPhonemes(word));
        }
    }
    EXPECT_GT(count, 100000u) << "the word list looks truncated";
    for (const auto& [name, example] : unsayable) ADD_FAILURE() << name << " in " << example;
}

struct Pronunciation {
    const char* word;   // Windows-1252
    const char* units;  // the units said, in order
};

// What a Brazilian speaker says, unit by unit: stress, open and closed vowels, nasals and
// diphthongs, the consonant digraphs, and the r, s, x and l that change with their place.
const Pronunciation kPronunciations[] = {
    {"casa", "$KA $ZACIRC"},              // s between vowels, final a
    {"amor", "$A $MOCIRC $R"},            // closed stressed o, final r
    {"terra", "$TE $RRACIRC"},            // open e before rr, strong rr
    {"escola", "$ECIRC $S $KO $LACIRC"},  // open o of -ola
    {"porta", "$PO $R $TACIRC"},          // r ending a syllable
    {"Brasil", "$B $RA $ZI $IW"},         // cluster, final l as w
    {"chuva", "$XU $VACIRC"},             // ch
    {"filho", "$FI $LHU"},                // lh, final o as u
    {"ninho", "$NITIL $NHU"},             // nh nasalizes the vowel before it
    {"quando", "$KWATIL $DU"},            // qu before a, an before a consonant
    {"guerra", "$GE $RRACIRC"},           // gu before e
    {"leite", "$LECIRC $EYCIRC $TCHI"},   // closed diphthong, t before i is tch
    {"cidade", "$SI $DA $DJI"},           // c before i, d before final e is dj
    {"n\xe3o", "$NACIRC $AWTIL"},         // nasal diphthong
    {"m\xe3"
     "e",
     "$MACIRC $AYTIL"},  // nasal diphthong
    {"p\xf5"
     "es",
     "$POCIRC $OYTIL $S"},                   // nasal diphthong and final s
    {"bem", "$BECIRC $EYTIL"},               // final em
    {"tamb\xe9m", "$TATIL $BECIRC $EYTIL"},  // accented final em
    {"rato", "$RRA $TU"},                    // r at the start
    {"honra", "$OTIL $RRACIRC"},             // silent h, r after n
    {"prato", "$P $RA $TU"},                 // tap in a cluster
    {"caixa", "$KA $AY $XACIRC"},            // x after i
    {"exemplo", "$ECIRC $ZETIL $P $LU"},     // x of ex- before a vowel
    {"texto", "$TECIRC $S $TU"},             // x before a consonant
    {"pacto", "$PA $KI $TU"},                // a stop ending a syllable takes i
    {"a\xe7\xe3o", "$A $SACIRC $AWTIL"},     // c cedilla
    {"sa\xfa"
     "de",
     "$SA $U $DJI"},                          // accented vowel in hiatus
    {"muito", "$MUCIRC $UYTIL $TU"},          // from the exceptions
    {"muitas", "$MUCIRC $UYTIL $TACIRC $S"},  // exception found without the final s
    {"t\xe1xi", "$TA $KSI"},                  // x said ks, from the exceptions
    {"que", "$KI"},                           // qu before e, final e as i
    {"cpf", "_99 _112 _102"},                 // consonants only: spelled
};

TEST_F(ShippedRules, CommonWordsAreSaidAsASpeakerWould) {
    ASSERT_TRUE(loaded_);
    for (const Pronunciation& p : kPronunciations)
        EXPECT_EQ(UnitsOf(TextToPhonemes(p.word)), p.units)
            << p.word << " -> " << TextToPhonemes(p.word);
}

}  // namespace
