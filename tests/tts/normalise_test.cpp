// Normalisation of one utterance: numbers, ordinals, abbreviations, spelled runs, character
// names.
#include "tts/normalise.h"

#include <gtest/gtest.h>

#include "text/word_tables.h"
#include "tts_fixture.h"

using tts_test::S;
using tts_test::U;
using tts_test::W;

namespace {

// Pairs one input text with the whole string NormaliseText must return, blanks included, so a
// doubled or missing space fails the case.
struct TextCase {
    const char8_t* input;
    const char8_t* expected;
};

// Shares one abbreviation table across the suite, with keys "Sr" and "dra"; the comment line, the
// blank line and the line without "=" must be passed over or stored without a usable key for the
// golden cases to hold.
class NormaliseTextTest : public ::testing::Test {
protected:
    // Runs once before the suite's first test; the folder is allocated and kept in a static so the
    // written file outlives this function, and TearDownTestSuite deletes it.
    static void SetUpTestSuite() {
        folder_ = new tts_test::TempFolder;
        std::string file = folder_->Write("abr", W(u8"; títulos\n"
                                                   u8"Sr = senhor\n"
                                                   u8"\n"
                                                   u8"dra=doutora\n"
                                                   u8"linha sem igual\n"));
        // The file writes "dra" while the cases look up "Dra.", so these keys are matched without
        // regard to case.
        ASSERT_TRUE(tts::LoadAbbreviations(file));
    }
    static void TearDownTestSuite() { delete folder_; }
    static tts_test::TempFolder* folder_;
};
// Stays null until SetUpTestSuite runs, and is deleted again by TearDownTestSuite.
tts_test::TempFolder* NormaliseTextTest::folder_ = nullptr;

TEST_F(NormaliseTextTest, GoldenTexts) {
    // Worked readings: "1.000 reais" takes the point as a thousands separator, while "1.0000" has
    // four digits after it and so reads "ponto"; a dash inside a digit run, as in "12-34", has the
    // run spelled digit by digit; "1999º" stays an ordinal but "2000º" falls back to the cardinal.
    const TextCase cases[] = {
        // numbers keep the blank of their scale word and add one
        {u8"1000", u8"mil  "},
        {u8"1000000", u8"um milhão  "},
        {u8"1.000 reais", u8"mil   reais"},
        {u8"1.000.000", u8"um milhão  "},
        {u8"1.0000", u8"um ponto zero zero zero zero "},
        {u8"007", u8"zero zero sete "},
        {u8"0 ", u8"zero  "},
        {u8"3,14", u8"três vírgula quatorze "},
        {u8"10 ÷ 2", u8"dez   dividido por  dois "},
        {u8"1230", u8"mil duzentos e trinta "},
        {u8"1500", u8"mil e quinhentos "},
        {u8"1021", u8"mil e vinte e um "},
        {u8"12-34", u8" um dois traço três quatro "},
        // sixteen digits: fifteen make one number, the last begins another
        {u8"1000000000000000", u8"cem trilhões  zero "},
        // ordinals
        {u8"2000º", u8"dois mil  "},
        {u8"1999º", u8"milésimo nongentésimo nonagésimo nono "},
        {u8"21ª", u8"vigésima primeira "},
        {u8"3os.", u8"terceiros "},
        {u8"2o. lugar", u8"segundo  lugar"},
        {u8"1a.", u8"primeira "},
        {u8"007º", u8"sétimo "},
        // signs and dashes
        {u8"-5", u8"menos cinco "},
        {u8"casa - mesa", u8"casa , mesa"},
        {u8"guarda-chuva", u8"guarda-chuva"},
        // abbreviations: before a point and a blank, a line break or the end; a point that
        // ends the text or its line is kept
        {u8"Sr. Silva", u8"senhor Silva"},
        {u8"o Sr.", u8"o senhor."},
        {u8"o Sr.\nSilva", u8"o senhor. Silva"},
        {u8"o Sr.\tSilva", u8"o senhor Silva"},
        {u8"Dra. Ana", u8"doutora Ana"},
        {u8"Dra.Ana", u8"Dra ponto Ana"},
        // vowelless runs are spelled
        {u8"CPF", u8" sêpêéfe"},
        {u8"BH", u8"bêagá"},
        {u8"x@y", u8"xis arrôba ípsilon"},
        // points, kept punctuation, control characters
        {u8"casa.com", u8"casa ponto com"},
        {u8"a.b", u8"a ponto bê"},
        {u8"Fim...", u8"Fim... "},
        {u8"Sim! (não)", u8"Sim! (não)"},
        {u8"o\tu", u8"o u"},
        {u8"o\r\nu", u8"o  u"},
        {u8"casa.\nbola", u8"casa. bola"},
        {u8"a # e", u8"a  sustenido  e"},
        // one character alone is named
        {u8"5", u8"cinco"},
        {u8"?", u8"interrogação"},
        {u8"0", u8"zéro"},
        {u8"\x01", u8""},
        {u8"", u8""},
    };
    // The cases share one test, so each failure message carries its input to tell them apart.
    for (const TextCase& c : cases) {
        EXPECT_EQ(U(tts::NormaliseText(W(c.input))), S(c.expected)) << "input: " << S(c.input);
    }
}

struct NumberCase {
    std::int64_t value;
    const char8_t* expected;
};

// A value ending on a bare scale word keeps a trailing blank ("mil ", "um bilhão "), but one with
// a remainder does not ("mil e um").
TEST(CardinalText, Values) {
    const NumberCase cases[] = {
        {0, u8"zero"},
        {1, u8"um"},
        {15, u8"quinze"},
        {55, u8"cinqüenta e cinco"},
        {100, u8"cem"},
        {101, u8"cento e um"},
        {999, u8"novecentos e noventa e nove"},
        {1000, u8"mil "},
        {1001, u8"mil e um"},
        {2000000, u8"dois milhões "},
        {1000100, u8"um milhão e cem"},
        {1000000000, u8"um bilhão "},
        {2500000000000, u8"dois trilhões e quinhentos bilhões "},
        {999999999999999,
         u8"novecentos e noventa e nove trilhões novecentos e noventa e nove "
         u8"bilhões novecentos e noventa e nove milhões novecentos e noventa e "
         u8"nove mil novecentos e noventa e nove"},
    };
    for (const NumberCase& c : cases)
        EXPECT_EQ(U(ptbr::CardinalText(c.value)), S(c.expected)) << c.value;
    // Negative values give an empty string rather than words.
    EXPECT_EQ(ptbr::CardinalText(-1), "");
    // The range ends at fifteen digits, the same length after which NormaliseText starts a new
    // number in a longer run.
    EXPECT_EQ(ptbr::CardinalText(1'000'000'000'000'000), "");
}

// Gender picks the -o or -a endings; 2000 is read as the cardinal "dois mil " while 1999 is still
// an ordinal, and 0 gives "zero" for either gender.
TEST(OrdinalText, BothGenders) {
    struct OrdinalCase {
        ptbr::Gender gender;
        std::int64_t value;
        const char8_t* expected;
    };
    const auto M = ptbr::Gender::Masculine;
    const auto F = ptbr::Gender::Feminine;
    const OrdinalCase cases[] = {
        {M, 1, u8"primeiro"},
        {F, 1, u8"primeira"},
        {M, 10, u8"décimo"},
        {M, 11, u8"décimo primeiro"},
        {F, 100, u8"centésima"},
        {F, 1001, u8"milésima primeira"},
        {M, 1999, u8"milésimo nongentésimo nonagésimo nono"},
        {M, 2000, u8"dois mil "},
        {F, 0, u8"zero"},
    };
    for (const OrdinalCase& c : cases)
        EXPECT_EQ(U(ptbr::OrdinalText(c.gender, c.value)), S(c.expected)) << c.value;
}

// Takes three digit characters: "000" or any non-digit gives an empty string, and "100" alone is
// "cem" while a hundred with a remainder uses the longer form.
TEST(GroupText, ThreeDigits) {
    const std::pair<const char*, const char*> cases[] = {
        {"000", ""},           {"100", "cem"},      {"007", "sete"},
        {"010", "dez"},        {"019", "dezenove"}, {"020", "vinte"},
        {"021", "vinte e um"}, {"200", "duzentos"}, {"305", "trezentos e cinco"},
        {"1x0", ""},
    };
    for (const auto& [digits, expected] : cases)
        EXPECT_EQ(ptbr::GroupText(digits), expected) << digits;
}

// The name is looked up by byte value; letters such as C and D carry a leading blank in their
// names.
TEST(CharacterName, TablesAndRanges) {
    const std::pair<unsigned, const char8_t*> named[] = {
        {32, u8"espaço"},
        {48, u8"zéro"},
        {64, u8"arrôba"},
        {67, u8" sê"},
        {68, u8" dê"},
        {90, u8"zê"},
        {99, u8" sê"},
        {106, u8"jota"},
        {110, u8"ene"},
        {122, u8"zê"},
        {126, u8"til"},
        {161, u8"exclamação reversa"},
        {186, u8"ordinal masculino"},
        {191, u8"interrogação reversa"},
        {192, u8"A grave"},
        {215, u8"vezes"},
        {220, u8"U com trema"},
        {228, u8"A com trema"},
        {247, u8"dividido por"},
    };
    for (const auto& [code, name] : named)
        EXPECT_EQ(U(ptbr::CharacterName(static_cast<unsigned char>(code))), S(name)) << code;
    // Checks all 256 byte values: exactly 32-126, 161-220 and 225-252 have names, so control
    // bytes, 127-160, 221-224 and 253-255 give an empty string.
    for (unsigned code = 0; code < 256; ++code) {
        bool hasName = (code >= 32 && code <= 126) || (code >= 161 && code <= 220) ||
                       (code >= 225 && code <= 252);
        EXPECT_EQ(!ptbr::CharacterName(static_cast<unsigned char>(code)).empty(), hasName) << code;
    }
}

// A missing file fails; each key is trimmed and upper-cased with its point kept, each expansion is
// trimmed, ";" lines are skipped, and a line without "=" is stored with an empty key.
TEST(LoadAbbreviations, ParsesLinesAndKeepsToCapacity) {
    tts_test::TempFolder folder;
    EXPECT_FALSE(tts::LoadAbbreviations(folder.path() + "/missing.abr"));

    // Longer than any stored expansion, so the size check below shows the cut.
    std::string longExpansion(1200, 'x');
    std::string file =
        folder.Write("a.abr", W(u8"  séc. = século  \n;Av=ignored comment\nsem igual\nLONGO=") +
                                  longExpansion + "\nav=avenida\n");
    ASSERT_TRUE(tts::LoadAbbreviations(file));
    // Held by reference, so the checks after the second load see the replaced table.
    const auto& table = tts::PreprocModule().abbreviations;
    // "séc.", "sem igual", "LONGO" and "av"; the ";Av" comment line adds nothing.
    ASSERT_EQ(table.size(), 4u);
    EXPECT_EQ(U(table[0].key), S(u8"SÉC."));
    EXPECT_EQ(U(table[0].expansion), S(u8"século"));
    EXPECT_EQ(table[1].key, "");
    EXPECT_EQ(table[1].expansion, "sem igual");
    EXPECT_EQ(table[2].expansion.size(), tts::kExpansionLength);
    EXPECT_EQ(tts::FindAbbreviation("AV"), "avenida");
    EXPECT_EQ(tts::FindAbbreviation("aV"), "avenida");
    // The entry stored with an empty key is never returned, whether asked for by the empty string
    // or by its expansion.
    EXPECT_EQ(tts::FindAbbreviation(""), "");
    EXPECT_EQ(tts::FindAbbreviation("sem igual"), "");

    // A longer file fills the table and leaves the rest out; a reload starts afresh.
    std::string many;
    // 2500 lines overflow the table; finding K1999 but not K2000 holds only if
    // kAbbreviationCapacity is 2000, the size checked next.
    for (int i = 0; i < 2500; ++i)
        many += "K" + std::to_string(i) + "=e" + std::to_string(i) + "\n";
    ASSERT_TRUE(tts::LoadAbbreviations(folder.Write("many.abr", many)));
    EXPECT_EQ(table.size(), tts::kAbbreviationCapacity);
    EXPECT_EQ(tts::FindAbbreviation("K1999"), "e1999");
    EXPECT_EQ(tts::FindAbbreviation("K2000"), "");
    // "av" from the earlier load is gone, so a reload clears the table before reading.
    EXPECT_EQ(tts::FindAbbreviation("AV"), "");
}

// Runs longer than one number: fifteen digits make a number, and a dash anywhere in the run,
// even past the first fifteen digits, has the whole run read digit by digit.
TEST_F(NormaliseTextTest, LongDigitRuns) {
    // Fifteen ones read as one number, followed by the blank NormaliseText adds after it.
    const std::string fifteen = ptbr::CardinalText(111'111'111'111'111) + " ";
    std::string digitByDigit;
    // Each digit read alone is preceded by a blank, as the "12-34" golden case shows.
    for (int i = 0; i < 16; ++i) digitByDigit += " um";
    const std::pair<std::string, std::string> cases[] = {
        {std::string(31, '1'), fifteen + fifteen + "um "},
        {std::string(16, '1') + "-1", digitByDigit + " tra\xE7o um "},
        {std::string(16, '1') + " 2-3", fifteen + "um " + "  dois tra\xE7o tr\xEAs "},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(tts::NormaliseText(input), expected) << input;
}

// The position is read and advanced: it ends on the first character not taken, so "1.000,5" stops
// at the comma and "5as" without a point takes only the digit as a cardinal.
TEST(ReadNumberToken, StopsWhereTheNumberEnds) {
    struct Case {
        const char* text;
        const char* words;
        std::size_t end;
    };
    const Case cases[] = {
        {"42 x", "quarenta e dois", 2},
        {"42x", "quarenta e dois", 2},
        {"1.000,5", "mil ", 5},
        {"5os.", "quintos", 4},
        {"5as", "cinco", 1},
        {"12-", " um dois tra\xE7o", 3},
    };
    for (const Case& c : cases) {
        // Every case starts reading at the first character.
        std::size_t pos = 0;
        EXPECT_EQ(tts::ReadNumberToken(c.text, pos), c.words) << c.text;
        EXPECT_EQ(pos, c.end) << c.text;
    }
}

}  // namespace
