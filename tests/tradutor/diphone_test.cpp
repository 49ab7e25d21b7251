// The synthesizer's stages against a small database: the index, the token reader, how tokens
// are split into units, how units are cut, taken apart and appended.
#include "tradutor/diphone.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/tradutor/diphone_fixture.h"
#include "tradutor/diphone_stages.h"

namespace {

using namespace diphone_fixture;

class DiphoneStages : public ::testing::Test {
protected:
    void SetUp() override {
        MakeVoiceFolder("stages");
        // The name is set before StartDiphoneSynth, because the start uses it;
        // TheOtherDatabaseIsChosenByName keeps the same order: close, set the name, start.
        DiphoneDatabaseName() = "DIFONES2";
        ASSERT_EQ(StartDiphoneSynth(), 0);
        // The first argument is the cut and the second the least kept length, as the cut cases
        // below set them. A cut of 0 keeps unstressed units whole, so the runs in these tests come
        // only from unit lengths and factors.
        SetDiphoneTiming(0, 0, 100);
        // Starting may leave samples behind, so the buffer is emptied and each test sees only what
        // its own calls append.
        ClearSpeechBuffer();
    }
    void TearDown() override {
        CloseDiphoneSynth();
        // Puts the timing back to (400, 0, 100) so that tests running later in the same process do
        // not inherit the fixture's zero cut.
        SetDiphoneTiming(400, 0, 100);
    }
};

TEST(ParseDiphoneIndex, ReadsRecordsAndFindsByName) {
    std::string bytes;
    // Each record is one length byte, a name padded with zeros to 9 bytes in all, then a 16-bit
    // count and a 32-bit offset: 15 bytes per record.
    auto record = [&bytes](const std::string& name, int length, unsigned count, std::uint32_t at) {
        std::string r(1, char(length));
        r += name;
        // A name longer than 8 is truncated here: "$LONGNAME" makes 10 characters with its length
        // byte, and resizing to 9 keeps "$LONGNAM".
        r.resize(9, '\0');
        Append16(r, count);
        Append32(r, at);
        bytes += r;
    };
    record("$K", 2, 10, 0);
    record("$KA", 3, 65535, 0x01020304);
    record("$KAZ", 4, 3, 0xFFFFFFFF);
    record("$LONGNAME", 12, 7, 5);  // a length past 8 is taken as 8
    bytes += "tail";                // shorter than a record: ignored
    const auto index =
        ParseDiphoneIndex(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    ASSERT_EQ(index.size(), 4u);
    EXPECT_EQ(index[1].sampleCount, 65535);
    EXPECT_EQ(index[1].dataOffset, 0x01020304);
    // The offset is read as a signed value, so the all-ones offset compares equal to -1.
    EXPECT_EQ(index[2].dataOffset, -1);
    EXPECT_EQ(index[3].name(), "$LONGNAM");

    // Lookup is exact and case-sensitive. A prefix ("$"), a longer name ("$KAZA"), lowercase, and
    // the untruncated "$LONGNAME" all give nullptr, while the stored 8-character name is found.
    const std::vector<std::pair<std::string, const DiphoneIndexEntry*>> lookups = {
        {"$K", &index[0]}, {"$KA", &index[1]},     {"$KAZ", &index[2]},
        {"$", nullptr},    {"$KAZA", nullptr},     {"$LONGNAM", &index[3]},
        {"$ka", nullptr},  {"$LONGNAME", nullptr}, {"", nullptr},
    };
    for (const auto& [name, entry] : lookups) {
        EXPECT_EQ(FindDiphoneUnit(index, name), entry) << name;
    }
}

struct TokenCase {
    std::string phonemes;
    std::vector<std::string> tokens;  // a pause token is written as "pause N"
};

TEST(NextPhonemeToken, SplitsWordsSyllablesAndPauses) {
    // An 8-character run lets "/" pass, so "abcdefgh/ij" joins into one token. A 50-character run
    // yields one 40-character token, and the cursor still passes the end of the input.
    const std::vector<TokenCase> cases = {
        {"[ka/za][bo]", {"kaza", "bo"}},
        {"[ /_a]", {"", "_a"}},
        {"[ta ka]", {"ta", "ka"}},
        {"_,", {"pause 4000"}},
        {"_.", {"pause 8000"}},
        {"_:", {"pause 8000"}},
        {"_;", {"pause 6000"}},
        {"_!", {"_!"}},
        {"[ /_,]", {"", "pause 4000"}},
        {"abcdefghi/jk", {"abcdefghi", "jk"}},  // after 9 characters a "/" ends the token
        {"abcdefgh/ij", {"abcdefghij"}},
        {"[ /_ ]", {"", "_ "}},  // "_" takes the next character, whatever it is
        {"[/_/]", {"_/"}},
        {"_", {"_"}},
        {std::string(50, 'a'), {std::string(40, 'a')}},
    };
    for (const auto& c : cases) {
        std::vector<std::string> got;
        std::size_t cursor = 0;
        // The loop ends only because each call moves the cursor forward, even when it returns an
        // empty token, as the "[ /_a]" case shows.
        while (cursor < c.phonemes.size()) {
            const PhonemeToken token = NextPhonemeToken(c.phonemes, cursor);
            // Pauses are turned into "pause N" text so that text tokens and pauses can be compared
            // in one vector.
            got.push_back(token.pause ? "pause " + std::to_string(token.pauseSamples) : token.text);
        }
        EXPECT_EQ(got, c.tokens) << c.phonemes;
    }
}

TEST_F(DiphoneStages, SaySyllableSplitsTokensIntoUnits) {
    // Run lengths are unit lengths times factors: $A is 500 samples long, so 0.7 gives 350;
    // $KACIRC is 700, so 0.6 gives 420; $KA is 1000, so 0.6 gives 600.
    const std::vector<std::pair<std::string, Runs>> cases = {
        {"tra", {{10, 300}, {20, 1000}}},  // $T, $RA
        {"kas", {{40, 1000}, {50, 400}}},  // $KA, $S
        {"as", {{30, 350}, {50, 400}}},    // $A at 0.7, $S
        {"kaw", {{40, 600}, {60, 600}}},   // $KA at 0.6, $AW
        {"ka~w", {{70, 420}, {80, 800}}},  // $KACIRC at 0.6, $AWTIL
        {"a~w", {{80, 800}}},              // $AWTIL
        {"ka^", {{70, 700}}},              // $KACIRC
        {"_a", {{220, 250}}},              // the letter recording _97.wav
        {"_,", {{230, 260}}},              // _44.wav, found past a LIST chunk
        {"", {}},
    };
    for (const auto& [token, runs] : cases) {
        // SaySyllable appends to the buffer, so it is emptied before each case.
        ClearSpeechBuffer();
        SaySyllable(token, 1.0);
        EXPECT_EQ(PendingRuns(), runs) << token;
    }
}

struct CutCase {
    std::string name;
    bool stressed;
    int cut, leastKept;
    double factor;
    int expected;
};

TEST_F(DiphoneStages, AppendUnitCutsUnstressedUnitsAtTheirEnd) {
    // The kept length here is the unit less the cut, never below leastKept and never above the
    // unit. $KA: 1000 − 400 = 600, or 700 with leastKept 700; $BO stays at its own 500. A cut of
    // 1200 leaves 0, and a negative cut keeps all 1000. "$ka" at 0.5 expects (1000 − 400) × 0.5 =
    // 300.
    const std::vector<CutCase> cases = {
        {"$KA", false, 400, 0, 1.0, 600},   {"$KA", false, 400, 700, 1.0, 700},
        {"$BO", false, 400, 700, 1.0, 500},  // never longer than the unit
        {"$KA", true, 400, 0, 1.0, 1000},   {"$A", false, 400, 0, 1.0, 500},
        {"$ka", false, 400, 0, 0.5, 300},   {"$KA", false, 1200, 0, 1.0, 0},
        {"$KA", false, -100, 0, 1.0, 1000},
    };
    for (const auto& c : cases) {
        SetDiphoneTiming(c.cut, c.leastKept, 100);
        ClearSpeechBuffer();
        EXPECT_TRUE(AppendUnit(c.name, c.stressed, c.factor)) << c.name;
        EXPECT_EQ(PendingSpeechSamples().size(), static_cast<std::size_t>(c.expected))
            << c.name << " cut " << c.cut << " least " << c.leastKept;
    }
    // A unit absent from the index appends nothing and returns false.
    EXPECT_FALSE(AppendUnit("$ZZ", false, 1.0));
}

TEST_F(DiphoneStages, SayUnitTakesMissingUnitsApart) {
    // A missing unit is split into units that exist. The pieces may be scaled, as $KAZ at 0.9
    // gives 900. A name that ends in a consonant with no split, and a missing letter recording,
    // both give no samples.
    const std::vector<std::pair<std::string, Runs>> cases = {
        {"$KAZA", {{45, 900}, {30, 500}}},     // $KAZ at 0.9, $A
        {"$ATIL", {{170, 540}, {195, 270}}},   // $ACIRC stressed at 0.9, $NN at 0.9
        {"$XECIRC", {{15, 180}, {190, 400}}},  // $X at 0.9, $ECIRC
        {"$ZZZ", {}},                          // ends in a consonant: silent
        {"_98", {}},                           // a missing letter recording
    };
    for (const auto& [name, runs] : cases) {
        ClearSpeechBuffer();
        SayUnit(name, false, 1.0);
        EXPECT_EQ(PendingRuns(), runs) << name;
    }
}

TEST_F(DiphoneStages, MissingShortUnitsBecomeNoise) {
    SayUnit("$QA", false, 1.0);  // $Q is missing, $A is there
    const auto samples = PendingSpeechSamples();
    // The size is asserted before the loop so that indexing never reads past the end.
    ASSERT_EQ(samples.size(), 300u + 500u);
    for (std::size_t i = 0; i < 300; ++i) {
        EXPECT_GE(samples[i], 88);
        EXPECT_LE(samples[i], 167);
    }
    // Checking from offset 300 shows that the noise comes first and that $A's 500 samples follow
    // unchanged.
    EXPECT_EQ(RunsOf(samples.data() + 300, 500), (Runs{{30, 500}}));
}

TEST_F(DiphoneStages, SilenceComesInWholeHundreds) {
    // Silence is rounded down to whole hundreds: 450 gives 400, 99 gives nothing, and a negative
    // length gives nothing.
    AppendSilence(450);
    EXPECT_EQ(PendingRuns(), (Runs{{128, 400}}));
    ClearSpeechBuffer();
    AppendSilence(99);
    AppendSilence(-300);
    EXPECT_TRUE(PendingSpeechSamples().empty());
}

TEST_F(DiphoneStages, TheOtherDatabaseIsChosenByName) {
    CloseDiphoneSynth();
    DiphoneDatabaseName() = "DIFONES3";
    ASSERT_EQ(StartDiphoneSynth(), 0);
    ClearSpeechBuffer();
    SaySyllable("kaza", 1.0);
    // In this database "kaza" is a single unit of 1200 samples, while DIFONES2 has no $KAZA and
    // must split it.
    EXPECT_EQ(PendingRuns(), (Runs{{47, 1200}}));
    // TearDown does not reset the name, so it is set back here for the tests that follow.
    DiphoneDatabaseName() = "DIFONES2";
}

TEST(FindWaveData, WalksTheChunks) {
    // The data tag sits at offset 36: the fmt tag at 12, its 8-byte header, and a 16-byte fmt
    // body. Chunk tags are matched without regard to case, a LIST chunk before the data is
    // skipped, and RIFX, a first chunk other than fmt, a missing data chunk, and truncated or
    // empty files all give 0.
    const std::string samples(10, 'x');
    std::string lowerTags = WaveFile(samples);
    lowerTags.replace(0, 4, "riff");
    lowerTags.replace(12, 4, "FMT ");
    lowerTags.replace(36, 4, "DATA");
    std::string noData = WaveFile(samples);
    noData.replace(36, 4, "junk");
    std::string notRiff = WaveFile(samples);
    notRiff.replace(0, 4, "RIFX");
    std::string fmtNotFirst = WaveFile(samples);
    fmtNotFirst.replace(12, 4, "LIST");
    const std::vector<std::pair<std::string, std::uint32_t>> cases = {
        {WaveFile(samples), 10},
        {WaveFile(samples, std::string("LIST\x03\0\0\0abc", 11)), 10},
        {lowerTags, 10},
        {noData, 0},
        {notRiff, 0},
        {fmtNotFirst, 0},
        {WaveFile(samples).substr(0, 10), 0},
        {WaveFile(samples).substr(0, 40), 0},
        {"", 0},
    };
    for (const auto& [bytes, expected] : cases) {
        // A temporary file gives FindWaveData a real stream, and rewinding makes it read from byte
        // 0.
        std::FILE* file = std::tmpfile();
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::rewind(file);
        EXPECT_EQ(FindWaveData(file), expected) << bytes.size() << " bytes";
        std::fclose(file);
    }
}

TEST(StartDiphoneSynth, ReportsWhatIsMissing) {
    // Code 1 is expected when the letters folder, the diphone folder, the .IND file, the .DIF file
    // or KELMAR.INI is missing; code 2 when the rules or exceptions file is missing.
    const std::vector<std::pair<std::string, int>> cases = {
        {"", 0},
        {"letras", 1},
        {"difones", 1},
        {"difones/DIFONES2.IND", 1},
        {"difones/DIFONES2.DIF", 1},
        {"difones/regras.rgr", 2},
        {"difones/portug.exc", 2},
        {"KELMAR.INI", 1},  // then the default folders, which do not exist here
    };
    DiphoneDatabaseName() = "DIFONES2";
    for (const auto& [removed, code] : cases) {
        const auto root = MakeVoiceFolder("start");
        // An empty name is skipped, since root / "" would remove the whole voice folder.
        if (!removed.empty()) fs::remove_all(root / removed);
        EXPECT_EQ(StartDiphoneSynth(), code) << "without " << removed;
        CloseDiphoneSynth();
        CloseDiphoneSynth();  // closing twice, and after a failed start, is safe
        // After a close the speech buffer is empty, whether or not the start succeeded.
        EXPECT_TRUE(PendingSpeechSamples().empty());
    }
}

TEST(StartDiphoneSynth, LettersFolderEndsInASeparator) {
    const auto root = MakeVoiceFolder("letters");
    ASSERT_EQ(StartDiphoneSynth(), 0);
    EXPECT_EQ(LettersFolder(), (root / "letras").string() + "/");
    CloseDiphoneSynth();
}

}  // namespace
