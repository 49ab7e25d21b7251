// The shipped rules against the shipped units: what the rules make of Portuguese words is said
// with units that the database holds, and common words come out as a speaker would say them.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "platform/os/cp1252.h"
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

struct Reading {
    const char* word;      // Windows-1252
    const char* phonemes;  // TextToPhonemes
};

// The classes the rules tell apart, each with a word of the class and one that must stay out
// of it: open and closed stressed e and o, the stress that the rules move, and the consonants
// that change with their neighbours.
const Reading kClassReadings[] = {
    // open in the demonstratives and -essar, -eçar; closed in the subjunctives of -ecer
    {"dessa", "[ d/E/ s/a^]"},
    {"processa", "[ p/r/o^/ s/E/ s/a^]"},
    {"come\xe7"
     "a",
     "[ k/o^/ m/E/ s/a^]"},
    {"pare\xe7"
     "a",
     "[ p/a/ r/E^/ s/a^]"},
    {"forne\xe7"
     "am",
     "[ f/o^/r/ n/E^/ s/a~w]"},
    // the future subjunctive of a changed preterite stem is open, the infinitive closed
    {"tiver", "[ tch/i/ v/E/r]"},
    {"puderem", "[ p/u/ d/E/ r/e~y]"},
    {"fizer", "[ f/i/ z/E/r]"},
    {"dizer", "[ dj/i/ z/E^/r]"},
    // verb families against the nouns and forms of the same ending
    {"diferem", "[ dj/i/ f/E/ r/e~y]"},
    {"leva", "[ l/E/ v/a^]"},
    {"deva", "[ d/E^/ v/a^]"},
    {"teve", "[ t/E^/ v/i]"},
    {"excede", "[e^// s/E/ dj/i]"},
    {"rede", "[ rr/E^/ dj/i]"},
    {"repete", "[ rr/e^/ p/E/ tch/i]"},
    {"tapete", "[ t/a/ p/E^/ tch/i]"},
    // e before a consonant that closes the stressed syllable; unstressed it stays closed
    {"conecta", "[ k/o^/ n/E/ ki/ t/a^]"},
    {"conectado", "[ k/o^/ n/e^/ ki/ t/A/ d/u]"},
    {"anexo", "[a/ n/E/ ks/u]"},
    {"provavelmente", "[ p/r/o^/ v/a/ v/e/w/ m/E~/ tch/i]"},
    // -dora, -tora closed, the verbs of -orar open; plurals that open a closed singular
    {"editora", "[e^/ dj/i/ t/O^/ r/a^]"},
    {"adora", "[a/ d/O/ r/a^]"},
    {"gostoso", "[ g/o^/s/ t/O^/ z/u]"},
    {"gostosos", "[ g/o^/s/ t/O/ z/u/s]"},
    {"postos", "[ p/O/s/ t/u/s]"},
    {"nosso", "[ n/O/ s/u]"},
    {"colore", "[ k/o^/ l/O/ r/i]"},
    {"forem", "[ f/O^/ r/e~y]"},
    // after the stressed vowel of a proparoxytone, no ending opens a vowel
    {"metro", "[ m/E/ t/r/u]"},
    {"par\xe2metro", "[ p/a/ r/A^/ m/e^/ t/r/u]"},
    {"c\xe2mera", "[ k/A^/ m/e^/ r/a^]"},
    {"equ\xedvoco", "[e^/ k/I/ v/o^/ k/u]"},
    {"per\xedodo", "[ p/e^/ r/I/u/ d/u]"},
    {"cat\xe1logo", "[ k/a/ t/A/ l/o^/ g/u]"},
    // the vowel before que, gue carries the stress the search gives the silent u
    {"cheque", "[ x/E/ k/i]"},
    {"chegue", "[ x/E^/ g/i]"},
    {"fique", "[ f/I/ k/i]"},
    {"toque", "[ t/O/ k/i]"},
    {"marque", "[ m/A/r/ k/i]"},
    {"sangue", "[ s/A~/ g/i]"},
    // qu before an accented i or e; the u said only in the words once written with a
    // diaeresis
    {"inqu\xe9rito", "[i~/ k/E/ r/i/ t/u]"},
    {"cinquenta", "[ s/i~/ kw/E~/ t/a^]"},
    // re- before u, z and x voiced
    {"reunir", "[ rr/e^/u/ n/I/r]"},
    {"felizmente", "[ f/e^/ l/i/ z/ m/E~/ tch/i]"},
    {"inexistente", "[i/ n/e^/ z/i/s/ t/E~/ tch/i]"},
    // exceptions: words of other languages and the e of video said i
    {"status", "[s/ t/A/ t/u/s]"},
    {"software", "[ s/O/ fi/ tchi/ u/e^]"},
    {"v\xed"
     "deo",
     "[ v/I/ dj/i/u]"},
};

TEST_F(ShippedRules, EachClassOfTheRulesReadsItsWordsAndLeavesTheOthers) {
    ASSERT_TRUE(loaded_);
    for (const Reading& r : kClassReadings) EXPECT_EQ(TextToPhonemes(r.word), r.phonemes) << r.word;
}

int StressedVowels(const std::string& phonemes) {
    int count = 0;
    for (char c : phonemes) count += std::string("AEIOU").find(c) != std::string::npos;
    return count;
}

// The stress search also runs over a respelling, and would stress a second vowel where the
// respelling leads it elsewhere; every exception must come out with its one stressed vowel.
TEST_F(ShippedRules, EveryExceptionIsSaidWithOneStressedVowel) {
    ASSERT_TRUE(loaded_);
    std::ifstream exceptions(ShareDir() + "/difones/portug.exc");
    ASSERT_TRUE(exceptions);
    std::string line;
    std::size_t count = 0;
    while (std::getline(exceptions, line)) {
        std::string word = line.substr(0, line.find('='));
        EXPECT_EQ(StressedVowels(TextToPhonemes(word)), 1)
            << word << " -> " << TextToPhonemes(word);
        ++count;
    }
    EXPECT_GT(count, 100u);
}

}  // namespace
