// The built voice data: every recording the programs ask for exists in the family's sound
// format, KELMAR.INI points at the data, and the unit databases are well-formed.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>

#include "speech/config.h"
#include "tests/voicedata/voice_data.h"
#include "tradutor/diphone_stages.h"

namespace {

// Each field stays at zero, and riff stays false, when the file lacks the matching header or
// chunk, so one failed read shows up as several failed expectations.
struct WaveFacts {
    bool riff = false;
    int format = 0, channels = 0, rate = 0, bits = 0;
    std::uint32_t dataSize = 0;
};

// Reads `bytes` bytes at `at` as a little-endian number by shifting in the highest byte first; for
// example the bytes 0x11 0x2B give 0x2B11, which is 11025. It does no bounds check, so callers
// must confirm the range first.
std::uint32_t Le(const std::vector<std::uint8_t>& b, std::size_t at, int bytes) {
    std::uint32_t v = 0;
    for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | b[at + i];
    return v;
}

// A missing file reads as no bytes and returns riff false; otherwise every chunk after the 12-byte
// RIFF/WAVE header is visited, so the fmt and data chunks may come in any order and other chunks
// are skipped.
WaveFacts ReadWaveFacts(const std::string& path) {
    WaveFacts f;
    std::vector<std::uint8_t> b = ReadBytes(path);
    if (b.size() < 12 || std::string(b.begin(), b.begin() + 4) != "RIFF" ||
        std::string(b.begin() + 8, b.begin() + 12) != "WAVE")
        return f;
    f.riff = true;
    // Each chunk header is 8 bytes, a 4-byte tag and a 4-byte size; the walk stops once fewer than
    // 8 bytes remain.
    for (std::size_t at = 12; at + 8 <= b.size();) {
        std::string tag(b.begin() + at, b.begin() + at + 4);
        std::uint32_t size = Le(b, at + 4, 4);
        // The fields wanted end at chunk offset 24: format tag at 8, channels at 10, sample rate
        // at 12, bits per sample at 22.
        if (tag == "fmt " && at + 24 <= b.size()) {
            f.format = Le(b, at + 8, 2);
            f.channels = Le(b, at + 10, 2);
            f.rate = Le(b, at + 12, 4);
            f.bits = Le(b, at + 22, 2);
        } else if (tag == "data") {
            // A data chunk that runs past the end of the file reports size 0, which then fails the
            // minimum length.
            f.dataSize = at + 8 + size <= b.size() ? size : 0;
        }
        // Chunks are padded to an even length, so an odd size skips one extra byte: a data chunk
        // of 441 bytes moves the walk forward by 8 + 441 + 1 = 450.
        at += 8 + size + (size & 1);
    }
    return f;
}

// Returns every recording name checked in the letters folders: fixed words, number words and
// telephone keys, then the generated letter and character names.
std::vector<std::string> NamedRecordings() {
    std::vector<std::string> names = {
        "_DEL", "_APFCPO", "_APICPO", "_CPOAPA", "_FALACI", "_FALDLG", "_VELOC", "_MENOS", "_zero",
        "_primeir", "_de", "_e", "_hora", "_horas", "_minuto", "_minutos", "_Domingo", "_Segunda",
        "_Terca", "_Quarta", "_Quinta", "_Sexta", "_Sabado", "_Janeiro", "_Feverei", "_Marco",
        "_Abril", "_Maio", "_Junho", "_Julho", "_Agosto", "_Setembr", "_Outubro", "_Novembr",
        "_Dezembr",
        // number words
        "_um", "_uma", "_dois", "_duas", "_tres", "_quatro", "_cinco", "_seis", "_sete", "_oito",
        "_nove", "_dez", "_onze", "_doze", "_treze", "_quatorz", "_quinze", "_dezesse", "_dezeset",
        "_dezoito", "_dezenov", "_vinte", "_trinta", "_quarent", "_cinquen", "_sessent", "_setenta",
        "_oitenta", "_noventa", "_cem", "_cento", "_duzento", "_trezent", "_quatroc", "_quinhen",
        "_seiscen", "_setecen", "_oitocen", "_novecen", "_mil", "_milhao", "_milhoes", "_bilhao",
        "_bilhoes", "_trilhao", "_trilhoe",
        // telephone keys
        "dtmf_0", "dtmf_1", "dtmf_2", "dtmf_3", "dtmf_4", "dtmf_5", "dtmf_6", "dtmf_7", "dtmf_8",
        "dtmf_9", "dtmf_#", "dtmf_X"};
    // The letter names carry the character code in decimal, upper case then lower (c + 32): A
    // gives _FON65 and _FON97, Z gives _FON90 and _FON122.
    for (int c = 'A'; c <= 'Z'; ++c) {
        names.push_back("_FON" + std::to_string(c));
        names.push_back("_FON" + std::to_string(c + 32));
    }
    // Every Windows-1252 character but the five bytes the code page leaves undefined.
    const std::set<int> undefined = {129, 141, 143, 144, 157};
    // Codes 32 to 255 are 224 values; removing the five undefined ones leaves 219 character names.
    for (int c = 32; c <= 255; ++c) {
        if (undefined.count(c) == 0) names.push_back("_" + std::to_string(c));
    }
    return names;
}

const char* const kProgramPrompts[] = {"CVINIC",   "CVNOMARQ", "CVARQNAO", "CVNOMSAI", "CVARQCOD",
                                       "CVCODNAO", "CVCODINV", "CVERRDSK", "CVFIM"};

// The family format is PCM (format tag 1), mono, 11025 Hz, 8 bits, so dataSize counts samples one
// byte each; 441 of them last 441 / 11025 = 0.04 s.
void ExpectFamilyFormat(const std::string& path) {
    WaveFacts f = ReadWaveFacts(path);
    // ASSERT stops this helper early, so the format checks run only on a file that parsed.
    ASSERT_TRUE(f.riff) << path << " is missing or no RIFF/WAVE file";
    EXPECT_EQ(f.format, 1) << path;
    EXPECT_EQ(f.channels, 1) << path;
    EXPECT_EQ(f.rate, 11025) << path;
    EXPECT_EQ(f.bits, 8) << path;
    // Something audible: at least 40 ms, and short enough to fit one sound image of the
    // spoken numbers (30000 samples) or the synthesizer's buffer.
    EXPECT_GE(f.dataSize, 441u) << path;
    EXPECT_LE(f.dataSize, 63956u) << path;
}

class VoiceFiles : public ::testing::Test {
protected:
    // Set again before every test, overwriting any earlier value (the third argument is 1).
    void SetUp() override { setenv("KELMAR_WINDIR", ShareDir().c_str(), 1); }
    // Appends a '/' unless the value already ends in '/' or '\\'; an absent key stays empty, so
    // callers can test for it.
    std::string Folder(const char* key, const char* section) {
        std::string folder = ReadConfigValue(section, key);
        if (!folder.empty() && folder.back() != '/' && folder.back() != '\\') folder += '/';
        return folder;
    }
};

// Every speed level's letters folder: the shared one, or the level's own (DIRLETRAS + level).
TEST_F(VoiceFiles, EveryRecordingTheProgramsNameIsInTheFamilyFormat) {
    std::string letters = Folder("DIRLETRAS", "TRADUTOR");
    ASSERT_FALSE(letters.empty()) << "KELMAR.INI lacks [TRADUTOR] DIRLETRAS";
    for (int level = 1; level <= 5; ++level) {
        // A level's own folder, when set, replaces the shared one for every named recording of
        // that level.
        std::string own = Folder(("DIRLETRAS" + std::to_string(level)).c_str(), "SINTETIZADOR");
        for (const std::string& name : NamedRecordings())
            ExpectFamilyFormat((own.empty() ? letters : own) + name + ".wav");
    }
    std::string prompts = Folder("DIRMUTAGRAF", "MUTAGRAF");
    ASSERT_FALSE(prompts.empty()) << "KELMAR.INI lacks [MUTAGRAF] DIRMUTAGRAF";
    for (const char* name : kProgramPrompts) ExpectFamilyFormat(prompts + name + ".wav");
}

// The fastest level says the names of characters and numbers faster, or the punctuation names
// would hold its pace back; the telephone tones keep their length.
TEST_F(VoiceFiles, TheFastestLevelHasShorterRecordingsOfItsOwn) {
    std::string letters = Folder("DIRLETRAS", "TRADUTOR");
    std::string fastest = Folder("DIRLETRAS5", "SINTETIZADOR");
    ASSERT_FALSE(fastest.empty());
    ASSERT_NE(fastest, letters);
    for (const char* name : {"_44", "_46", "_59", "_40", "_cinquen", "_FON65"}) {
        std::uint32_t shared = ReadWaveFacts(letters + name + ".wav").dataSize;
        std::uint32_t own = ReadWaveFacts(fastest + name + ".wav").dataSize;
        // Integer arithmetic: a shared size of 10000 samples requires the fastest level's copy to
        // be under 6000.
        EXPECT_LT(own, shared * 6 / 10) << name;
    }
    // The fastest level also holds dtmf_5, and its length must equal the shared one exactly.
    EXPECT_EQ(ReadWaveFacts(fastest + "dtmf_5.wav").dataSize,
              ReadWaveFacts(letters + "dtmf_5.wav").dataSize);
}

TEST_F(VoiceFiles, UndefinedBytesHaveNoRecording) {
    std::string letters = Folder("DIRLETRAS", "TRADUTOR");
    // These are the same five codes that NamedRecordings leaves out.
    for (int c : {129, 141, 143, 144, 157})
        EXPECT_FALSE(std::filesystem::exists(letters + "_" + std::to_string(c) + ".wav")) << c;
}

TEST_F(VoiceFiles, EverySpeedLevelHasItsSettingsAndDatabase) {
    std::string diphones = Folder("DIRDIFONES", "TRADUTOR");
    EXPECT_TRUE(std::filesystem::exists(diphones + "regras.rgr"));
    EXPECT_TRUE(std::filesystem::exists(diphones + "portug.exc"));
    // Starts at 2^30 so that the first level passes any gap; each later level is compared with the
    // one before it.
    long previousGap = 1L << 30;
    for (int level = 1; level <= 5; ++level) {
        std::string n = std::to_string(level);
        std::string base = ReadConfigValue("SINTETIZADOR", "DIFONES" + n);
        ASSERT_FALSE(base.empty()) << "level " << n;
        EXPECT_LE(base.size(), 8u);
        EXPECT_TRUE(std::filesystem::exists(diphones + base + ".IND")) << base;
        EXPECT_TRUE(std::filesystem::exists(diphones + base + ".DIF")) << base;
        for (const char* key :
             {"CORTEFON", "SOBRAFON", "INTERPAL", "PAUSAPONTO", "PAUSAVIRG", "PAUSADOISPONTOS"}) {
            // key + n joins a C string and a std::string into a std::string, for example
            // CORTEFON1.
            ConfigNumber value = ConfigInteger(ReadConfigValue("SINTETIZADOR", key + n));
            EXPECT_TRUE(value.valid) << key << n;
            EXPECT_GE(value.value, 0) << key << n;
        }
        for (const char* key : {"CORTAFALA", "RAPIDINHO"})
            EXPECT_FALSE(ReadConfigValue("SINTETIZADOR", key + n).empty()) << key << n;
        // A faster level never leaves a longer gap between words.
        long gap = ConfigInteger(ReadConfigValue("SINTETIZADOR", "INTERPAL" + n)).value;
        EXPECT_LE(gap, previousGap) << "level " << n;
        previousGap = gap;
    }
    ConfigNumber speed = ConfigInteger(ReadConfigValue("TRADUTOR", "VELOCIDADE"));
    EXPECT_TRUE(speed.valid && speed.value >= 1 && speed.value <= 5);
    EXPECT_FALSE(ConfigSwitch(ReadConfigValue("TRADUTOR", "SAPI")));
    EXPECT_EQ(ReadConfigValue("NOREATTS", "BASE"), "portug");
    EXPECT_FALSE(ReadConfigValue("NOREATTS", "DIR").empty());
    // The table is looked for under the PGMKELMAR folder with '/' added here, because that value
    // does not go through Folder.
    std::string table = ReadConfigValue("KELMAR", "PGMKELMAR") + "/codmat.amb";
    EXPECT_TRUE(std::filesystem::exists(table)) << table;
}

TEST_F(VoiceFiles, UnitIndexesAreSortedAndPointInsideTheirData) {
    std::string diphones = Folder("DIRDIFONES", "TRADUTOR");
    std::vector<std::string> firstNames;
    for (int level = 1; level <= 5; ++level) {
        std::string base =
            diphones + ReadConfigValue("SINTETIZADOR", "DIFONES" + std::to_string(level));
        std::vector<std::uint8_t> ind = ReadBytes(base + ".IND");
        std::uintmax_t difSize = std::filesystem::file_size(base + ".DIF");
        // A partial trailing record fails here, before the index is parsed.
        ASSERT_EQ(ind.size() % kDiphoneIndexRecordSize, 0u) << base;
        std::vector<DiphoneIndexEntry> index = ParseDiphoneIndex(ind.data(), ind.size());
        ASSERT_FALSE(index.empty()) << base;
        std::vector<std::string> names;
        for (const DiphoneIndexEntry& e : index) {
            std::string name(e.name());
            EXPECT_GE(e.nameLength, 2) << base;
            EXPECT_LE(e.nameLength, 8) << base;
            // The lambda builds the upper-case form, and the name must equal it character for
            // character.
            EXPECT_EQ(name, [&] {
                std::string upper = name;
                for (char& c : upper) c = static_cast<char>(std::toupper(c));
                return upper;
            }()) << "names are looked up in upper case";
            EXPECT_GT(e.sampleCount, 0) << name;
            EXPECT_LE(e.sampleCount, 63956) << name;
            EXPECT_GE(e.dataOffset, 0) << name;
            // The sum is taken in uintmax_t so it is compared with the file size without
            // overflowing.
            EXPECT_LE(static_cast<std::uintmax_t>(e.dataOffset) + e.sampleCount, difSize) << name;
            // Compares addresses, so the search must return this very entry; a duplicate name that
            // resolves to another entry also fails.
            EXPECT_EQ(FindDiphoneUnit(index, name), &e) << name << " not found by the search";
            names.push_back(name);
        }
        // Taken together with the next check, the names must be in strictly ascending order.
        EXPECT_TRUE(std::is_sorted(names.begin(), names.end())) << base;
        EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end()) << base;
        if (level == 1) firstNames = names;
        // Level 1's name list is the reference; every later level must hold the same names in the
        // same order.
        EXPECT_EQ(names, firstNames) << "every speed level holds the same units";
    }
}

}  // namespace
