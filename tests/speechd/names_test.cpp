// The module's readers and names, in the process: the protocol reader fed in odd pieces, the
// SSML reader on good and broken markup, the audio event's escaping, and what is said for
// signs, characters and keys.
#include <gtest/gtest.h>

#include "speechd/protocol.h"
#include "speechd/spoken_names.h"
#include "speechd/ssml.h"

namespace {

using namespace spd;

std::vector<Command> ReadAll(const std::vector<std::string>& pieces) {
    ProtocolReader reader;
    std::vector<Command> commands;
    for (const std::string& piece : pieces) {
        FeedProtocol(reader, piece);
        Command c;
        while (NextCommand(reader, c)) commands.push_back(c);
    }
    return commands;
}

TEST(ProtocolReader, CommandsSplitAnywhereAreReadWhole) {
    std::string all = "INIT\nSET\nrate=10\nbad line\n.\nSPEAK\nlinha\n..\nfim\n.\nSTOP\n";
    std::vector<std::string> bytes;
    for (char c : all) bytes.emplace_back(1, c);
    for (const auto& pieces : {std::vector<std::string>{all}, bytes}) {
        std::vector<Command> c = ReadAll(pieces);
        ASSERT_EQ(c.size(), 6u);
        EXPECT_EQ(c[0].kind, CommandKind::Init);
        EXPECT_TRUE(c[1].opened);
        EXPECT_EQ(c[2].kind, CommandKind::Set);
        EXPECT_TRUE(c[2].badSyntax);
        ASSERT_EQ(c[2].settings.size(), 1u);
        EXPECT_EQ(c[2].settings[0], Setting("rate", "10"));
        EXPECT_TRUE(c[3].opened);
        EXPECT_EQ(c[4].text, "linha\n.\nfim");
        EXPECT_EQ(c[5].kind, CommandKind::Stop);
    }
}

TEST(ProtocolReader, AnOverlongLineIsDroppedAndReadingGoesOn) {
    std::string huge(kLongestMessage + 10, 'x');
    std::vector<Command> c = ReadAll({huge, huge, "\nINIT\n", "SPEAK\n", huge, "\n.\n"});
    ASSERT_EQ(c.size(), 4u);
    EXPECT_EQ(c[0].kind, CommandKind::Unknown);
    EXPECT_EQ(c[1].kind, CommandKind::Init);
    EXPECT_TRUE(c[3].tooLong);
    EXPECT_TRUE(c[3].text.empty());
}

TEST(AudioEvent, LineFeedsAndTheEscapeAreEscaped) {
    const std::int16_t samples[] = {0x0A7D, 0x1234};
    std::string e = AudioEvent(samples, 2, 16000);
    std::string data = e.substr(e.find("705-AUDIO") + 10);
    data = data.substr(0, data.find("\n705 AUDIO\n"));
    EXPECT_EQ(data, std::string("\x7D\x5D\x7D\x2A\x34\x12"));
    EXPECT_NE(e.find("705-num_samples=2\n"), std::string::npos);
}

TEST(Ssml, TextMarksAndBreaksInOrder) {
    auto p = ReadSsml(
        "<speak>Ol&#225; <mark name=\"a&amp;b\"/>mundo<break time=\"250ms\"/>"
        "fim &lt;3 <mark name='z'/></speak>");
    ASSERT_EQ(p.size(), 6u);
    EXPECT_EQ(p[0].text, "Ol\xE1 ");
    EXPECT_EQ(p[1].kind, SsmlPieceKind::Mark);
    EXPECT_EQ(p[1].text, "a&b");
    EXPECT_EQ(p[2].text, "mundo");
    EXPECT_EQ(p[3].breakMs, 250);
    EXPECT_EQ(p[4].text, "fim <3 ");
    EXPECT_EQ(p[5].text, "z");
}

TEST(Ssml, BrokenMarkupIsReadAsText) {
    struct Case {
        const char* in;
        const char* text;
    } cases[] = {
        {"a < b", "a < b"},
        {"a <mark name=\"x", "a <mark name=\"x"},
        {"x &bogus; &#99999999; &#;", "x &bogus; &#99999999; &#;"},
        {"<speak>a</speak", "a</speak"},  // the last "<" opens nothing
        {"<b>negrito</b> e <!-- nada -->fim", "negrito e fim"},
    };
    for (const Case& c : cases) {
        auto p = ReadSsml(c.in);
        std::string text;
        for (const auto& piece : p)
            if (piece.kind == SsmlPieceKind::Text) text += piece.text;
        EXPECT_EQ(text, c.text) << c.in;
    }
    EXPECT_EQ(ReadSsml("<break time=\"99999s\"/>")[0].breakMs, kLongestBreakMs);
}

TEST(SpokenNames, EachModeNamesItsSigns) {
    struct Case {
        PunctuationMode mode;
        const char* in;
        const char* out;
    } cases[] = {
        {PunctuationMode::None, "a @ b, (c).", "a   b,  c ."},
        {PunctuationMode::Some, "a @ b, (c).", "a  arroba  b,  c ."},
        {PunctuationMode::Most, "a @ b, (c).",
         "a  arroba  b,  abre par\xEAnteses c fecha par\xEAnteses ."},
        {PunctuationMode::All, "a, b.", "a v\xEDrgula,  b ponto. "},
        {PunctuationMode::None, "guarda-chuva d'\xE1gua", "guarda-chuva d'\xE1gua"},
        {PunctuationMode::All, "guarda-chuva",
         "guarda h\xED"
         "fen chuva"},
        // "all" names every sign: quotation marks, the apostrophe, the dashes.
        {PunctuationMode::All,
         "\"a\" \xAB"
         "b\xBB c'd e \x96 f \x97",
         " aspas a aspas   aspas angulares esquerdas b aspas angulares direitas  c "
         "ap\xF3strofo d e  meia risca  f  travess\xE3o "},
        // A sign of money is a word of the amount at every mode.
        {PunctuationMode::None, "custa 5 \x80 hoje", "custa 5  euro  hoje"},
        {PunctuationMode::Most, "custa 5 \x80 hoje", "custa 5  euro  hoje"},
    };
    for (const Case& c : cases) {
        NamingSettings s;
        s.punctuation = c.mode;
        EXPECT_EQ(NameSigns(c.in, s), c.out) << c.in;
    }
}

// What speech-dispatcher's symbol preprocessing sends (Debian's configuration as shipped) put
// back where it can be nothing else; ordinary text with numbers and blanks is left alone.
TEST(SpokenNames, TheServersTakenApartFormsAreRejoinedOnlyWhereUnambiguous) {
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {
        {"R$ 1.250 ,50 em 25 03 2024", "R$ 1.250,50 em 25/03/2024"},
        {"O prazo termina em 30 04 2025, \xE0s 23h59.",
         "O prazo termina em 30/04/2025, \xE0s 23h59."},
        {"US$ 3.000 ,00 e 3 ,5 km", "US$ 3.000,00 e 3,5 km"},
        {"25 03 2024", "25/03/2024"},
        // Left alone: a month past twelve, a day of one digit, a year of two or five digits,
        // a longer run of numbers, a comma that begins no decimals.
        {"32 03 2024 e 25 13 2024", "32 03 2024 e 25 13 2024"},
        {"5 03 2024", "5 03 2024"},
        {"25 03 24", "25 03 24"},
        {"25 03 20245", "25 03 20245"},
        {"125 03 2024", "125 03 2024"},
        {"de 3 , e 4 ,", "de 3 , e 4 ,"},
        {"1 2 x\xED"
         "cara",
         "1 2 x\xED"
         "cara"},
    };
    for (const Case& c : cases) EXPECT_EQ(RejoinServerForms(c.in), c.out) << c.in;
}

// The natural reading drops quotation marks: those the mode names are named before it.
TEST(SpokenNames, QuotesNamedBeforeTheNaturalReadingOnlyWhereTheModeNamesThem) {
    NamingSettings all;
    all.punctuation = PunctuationMode::All;
    EXPECT_EQ(NameQuotes("ele disse \"sim\" e d'\xE1gua, 5/3", all),
              "ele disse  aspas sim aspas  e d ap\xF3strofo \xE1gua, 5/3");
    NamingSettings none;
    EXPECT_EQ(NameQuotes("ele disse \"sim\"", none), "ele disse \"sim\"");
}

TEST(SpokenNames, CharactersWithoutAByteAreSaidBySymbolAndCode) {
    struct Case {
        const char* utf8;
        const char* said;
    } cases[] = {
        {"\xE2\x86\x92", " s\xEDmbolo 2192 "},  // an arrow, never "a"
        {"a\xE2\x82\xAC"
         "b",
         "a\x80"
         "b"},                                           // the euro has a byte
        {"x\xF0\x9F\x98\x80y", "x s\xEDmbolo 1F600 y"},  // beyond the first plane
        {"um\xE2\x80\x83"
         "dois\xE2\x80\x8B"
         "tr\xC3\xAAs",
         "um dois tr\xEAs"},  // em space, zero width
        {"\xC3(", "("},       // malformed: nothing
    };
    for (const Case& c : cases) EXPECT_EQ(SpokenText(c.utf8), c.said) << c.utf8;
}

TEST(SpokenNames, TextIsCutBeforeEachWordThatBeginsWithACapital) {
    std::string joined;
    for (const TextPiece& p : CutAtCapitals("Bom dia, Ana e ONU; aB \xC9rica"))
        joined += (p.capital ? "|^" : "|") + p.text;
    EXPECT_EQ(joined, "|^Bom dia, |^Ana e |^ONU; aB |^\xC9rica");
}

TEST(SpokenNames, CharactersAndKeysInPortuguese) {
    bool capital = true;
    EXPECT_EQ(CharacterSaid(0xE9, capital), "\xE9 agudo");
    EXPECT_FALSE(capital);
    EXPECT_EQ(CharacterSaid(0xE7, capital), "c\xEA cedilha");
    EXPECT_EQ(CharacterSaid(0xC3, capital), "a com til");
    EXPECT_TRUE(capital);
    EXPECT_EQ(CharacterSaid(0xEA, capital), "\xE9 circunflexo");
    EXPECT_EQ(CharacterSaid(0x80, capital), "euro");
    EXPECT_EQ(CharacterSaid(0x97, capital), "travess\xE3o");
    EXPECT_EQ(KeySaid("control_alt_delete"), "controle alt deletar");
    EXPECT_EQ(KeySaid("shift_a"), "shift a");
    EXPECT_EQ(KeySaid("f11"),
              "\xE9"
              "fe onze");
    EXPECT_EQ(KeySaid("kp-enter"), "enter do teclado num\xE9rico");
    EXPECT_EQ(KeySaid("_"), "sublinhado");
    EXPECT_EQ(KeySaid("A"), "mai\xFAscula a");
    EXPECT_EQ(KeySaid("unheard-of"), "unheard-of");
}

}  // namespace
