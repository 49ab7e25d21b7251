// The prosody file, the diphone inventory, tokens, pitch patterns, durations and pitch points.
#include "tts/prosody.h"

#include <gtest/gtest.h>

#include <limits>

#include "tts_fixture.h"

using tts::TextLines;
using tts_test::S;
using tts_test::W;

namespace {

// A function-local static, so one folder serves every test in this file and lives until the
// program exits; later writes reuse the same file names.
tts_test::TempFolder& Folder() {
    static tts_test::TempFolder folder;
    return folder;
}

// Each successful load replaces the module's prosody state, so tests rely only on the file they
// load last.
bool LoadProsodyText(const std::string& text) {
    return tts::LoadProsody(Folder().Write("p.pro", text));
}

// ASSERT_TRUE in a void helper returns only from the helper; the calling test goes on after a
// failed load.
void LoadDiphones(const std::string& text) {
    ASSERT_TRUE(tts::LoadDiphoneList(Folder().Write("d.dfn", text)));
}

// Every diphone between the given phonemes: no bridges.
void LoadAllDiphones(std::initializer_list<const char*> phonemes) {
    std::string text;
    // Writes every ordered pair, each phoneme with itself included; {"_", "k"} gives _-_, _-k, k-_
    // and k-k, so no bridges are needed.
    for (const char* a : phonemes)
        for (const char* b : phonemes) text += std::string(a) + "-" + b + "\n";
    LoadDiphones(text);
}

// Lists keys first and mixes in comment lines starting with ";" or "*", a blank line, lower-case
// names, blanks around fields and a padded section header; it must load to the same state as
// kSectionsInOrder.
const char8_t* const kSectionsInOtherOrder =
    u8"; keys first\n"
    u8"[CHAVES]\n"
    u8"e = cj\n"
    u8"que=QU\n"
    u8"*starred comment\n"
    u8"[PROSÓDIA]\n"
    u8"HERTZ=200\n"
    u8"tabhertz=0,10,20,30,40,50,60,70,80,90\n"
    u8"XX|CJ|=?73\n"
    u8" | xx | = 552\n"
    u8"  [DURAÇÃO]  \n"
    u8"a=80\n"
    u8"_,= 300\n"
    u8"\n"
    u8"__=200\n";

const char8_t* const kSectionsInOrder =
    u8"[DURAÇÃO]\na=80\n_,=300\n__=200\n"
    u8"[CHAVES]\nque=QU\ne=cj\n"
    u8"[PROSÓDIA]\nHERTZ=200\nTABHERTZ=0,10,20,30,40,50,60,70,80,90\nXX|CJ|=?73\n|XX|=552\n";

TEST(LoadProsody, SectionsInAnyOrderLoadAlike) {
    ASSERT_TRUE(LoadProsodyText(W(kSectionsInOtherOrder)));
    // Copied, because the next load replaces the module state that a reference would follow.
    tts::ProsodyState first = tts::ProsodyModule();
    ASSERT_TRUE(LoadProsodyText(W(kSectionsInOrder)));
    const tts::ProsodyState& second = tts::ProsodyModule();
    const tts::ProsodyState* both[] = {&first, &second};
    for (const tts::ProsodyState* state : both) {
        ASSERT_EQ(state->durations.size(), 3u);
        EXPECT_EQ(state->durations[1].name, "_,");
        EXPECT_EQ(state->durations[1].milliseconds, 300);
        ASSERT_EQ(state->keys.size(), 2u);
        // Keywords are upper-cased and sorted, so "e" comes before "que" even though the file
        // lists it later.
        EXPECT_EQ(state->keys[0].Keyword, "E");  // sorted
        EXPECT_EQ(state->keys[0].Code, "CJ");
        ASSERT_EQ(state->patterns.size(), 2u);
        EXPECT_EQ(state->patterns[0].PrevKey, "XX");
        EXPECT_EQ(state->patterns[0].CurKey, "CJ");
        // A pattern name holds previous, current and next key between bars; an empty field is
        // stored as an empty string.
        EXPECT_EQ(state->patterns[0].NextKey, "");
        EXPECT_EQ(state->patterns[0].Pattern, "?73");
        // " | xx | = 552" is trimmed and upper-cased to a pattern whose only key is the current
        // one.
        EXPECT_EQ(state->patterns[1].CurKey, "XX");
        EXPECT_EQ(state->patterns[1].Pattern, "552");
        EXPECT_EQ(state->baseHertz, 200);
        EXPECT_EQ(state->hertzLevels[9], 90);
    }
    EXPECT_EQ(tts::LookupDuration("a"), 80);
    EXPECT_EQ(tts::LookupDuration("zz"), tts::kUnknownDuration);
    // Key lookup ignores case: "Que" finds the keyword "QUE".
    EXPECT_EQ(tts::FindKeyCode("Que"), "QU");
    EXPECT_EQ(tts::FindKeyCode("casa"), "");
}

// A missing file or section and a bad TABHERTZ fail the load, while a bad duration, key code or
// pattern value shows its message and the file still loads.
TEST(LoadProsody, ErrorsAreShownInTheirOwnWords) {
    struct Case {
        const char8_t* file;  // nullptr: no file
        bool loads;
        const char8_t* message;  // nullptr: none
    };
    const Case cases[] = {
        {nullptr, false, u8"Configuração da prosódia não foi achada"},
        {u8"[CHAVES]\n[PROSÓDIA]\n", false, u8"Duração dos difones errada ou ausente"},
        {u8"[DURAÇÃO]\n[PROSÓDIA]\n", false, u8"Prosódia: palavras chaves ausentes"},
        {u8"[DURAÇÃO]\n[CHAVES]\n", false, u8"Prosódia: especificações ausentes"},
        {u8"[DURAÇÃO]\nabc\n", false, u8"Configuração da prosódia: fonema errado: abc"},
        {u8"[DURAÇÃO]\na=xx\n[CHAVES]\n[PROSÓDIA]\n", true,
         u8"Configuração da prosódia: fonema errado: a=xx"},
        {u8"[DURAÇÃO]\n[CHAVES]\nque\n[PROSÓDIA]\n", false,
         u8"Configuração da prosódia: chave errada: que"},
        {u8"[DURAÇÃO]\n[CHAVES]\nque=q\n[PROSÓDIA]\n", true,
         u8"Configuração da prosódia: chave errada: que=q"},
        {u8"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nXX|XX\n", false,
         u8"Configuração da prosódia: chave errada: XX|XX"},
        {u8"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nXX||=55\n", true,
         u8"Configuração da prosódia: valor errado: XX||=55"},
        {u8"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nHERTZ=alto\n", false,
         u8"Configuração da prosódia: valor errado: HERTZ=alto"},
        {u8"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nTABHERTZ=1,2,3\n", false,
         u8"Configuração da prosódia: valor errado: TABHERTZ=1,2,3"},
        {u8"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\nTABHERTZ=1,2,3,4,5,6,7,8,9,x\n", false,
         u8"Configuração da prosódia: valor errado: TABHERTZ=1,2,3,4,5,6,7,8,9,x"},
        {u8"[DURAÇÃO]\n;a\n*b\n[CHAVES]\n[PROSÓDIA]\n", true, nullptr},
    };
    for (const Case& c : cases) {
        // A null file stands for a path that is never written, to test the missing-file message.
        std::string path =
            c.file ? Folder().Write("e.pro", W(c.file)) : Folder().path() + "/no.pro";
        testing::internal::CaptureStderr();
        bool loaded = tts::LoadProsody(path);
        std::string shown = testing::internal::GetCapturedStderr();
        // Labels each failure with the file text, as the text is the only thing telling the cases
        // apart.
        const char* what = c.file ? reinterpret_cast<const char*>(c.file) : "(missing)";
        EXPECT_EQ(loaded, c.loads) << what;
        if (c.message == nullptr) {
            EXPECT_EQ(shown, "") << what;
        } else {
            // One message box, with the text in full.
            EXPECT_EQ(shown, "message: " + S(c.message) + "\n") << what;
        }
        // With the messages turned off (as the fuzzer does), the same result and nothing shown.
        tts::SetProsodyMessagesShown(false);
        testing::internal::CaptureStderr();
        EXPECT_EQ(tts::LoadProsody(path), c.loads) << what;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), "") << what;
        // Restored each time, so the next case expects its message again.
        tts::SetProsodyMessagesShown(true);
    }
    // Silenced, a broken file shows nothing and loads (or fails) just the same.
    tts::SetProsodyMessagesShown(false);
    testing::internal::CaptureStderr();
    EXPECT_FALSE(tts::LoadProsody(Folder().Write("e.pro", W(u8"[DURAÇÃO]\nabc\n"))));
    EXPECT_TRUE(
        tts::LoadProsody(Folder().Write("e.pro", W(u8"[DURAÇÃO]\na=xx\n[CHAVES]\n[PROSÓDIA]\n"))));
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    tts::SetProsodyMessagesShown(true);
    // The bad duration still takes its place, with 100 ms.
    ASSERT_TRUE(
        LoadProsodyText("[DURA\xC7\xC3O]\na=xx\n[CHAVES]\n[PROS\xD3"
                        "DIA]\n"));
    // The bad line still counts as one entry, and its duration reads 100 ms.
    EXPECT_EQ(tts::ProsodyModule().durations.size(), 1u);
    EXPECT_EQ(tts::LookupDuration("a"), 100);
}

TEST(LoadProsody, TablesKeepToTheirCapacity) {
    std::string text = "[DURA\xC7\xC3O]\n";
    // Ten names repeat fifteen times, so the duration table fills with duplicates; the first value
    // given for d3 is 3.
    for (int i = 0; i < 150; ++i)
        text += "d" + std::to_string(i % 10) + "=" + std::to_string(i) + "\n";
    text += "[CHAVES]\n";
    // Finding w999 but not w1000 holds only if kKeyCapacity is 1000, the size checked below.
    for (int i = 0; i < 1200; ++i) text += "w" + std::to_string(i) + "=KK\n";
    text +=
        "[PROS\xD3"
        "DIA]\n";
    for (int i = 0; i < 400; ++i) text += "XX||=" + std::to_string(100 + i) + "\n";
    ASSERT_TRUE(LoadProsodyText(text));
    const tts::ProsodyState& state = tts::ProsodyModule();
    EXPECT_EQ(state.durations.size(), tts::kDurationCapacity);
    EXPECT_EQ(state.keys.size(), tts::kKeyCapacity);
    EXPECT_EQ(state.patterns.size(), tts::kPatternCapacity);
    EXPECT_EQ(tts::LookupDuration("d3"), 3);  // the first entry of a name wins
    EXPECT_EQ(tts::FindKeyCode("w999"), "KK");
    EXPECT_EQ(tts::FindKeyCode("w1000"), "");
}

TEST(LoadProsody, LevelsStayAndBaseReturnsTo230) {
    ASSERT_TRUE(LoadProsodyText(W(kSectionsInOrder)));
    // A file without HERTZ puts the base back to 230, while the TABHERTZ levels from the previous
    // load stay.
    ASSERT_TRUE(LoadProsodyText(W(u8"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n")));
    EXPECT_EQ(tts::ProsodyModule().baseHertz, 230);
    EXPECT_EQ(tts::ProsodyModule().hertzLevels[5], 50);
}

TEST(LoadDiphoneList, NamesAndCaseFreeLookUp) {
    EXPECT_FALSE(tts::LoadDiphoneList(Folder().path() + "/none.dfn"));
    // Pairs may be joined by "-" or by blanks and tabs and are trimmed; lines starting with "!",
    // "*" or ";" and blank lines are skipped, and a lone "z" is stored as "z-", giving six
    // diphones.
    LoadDiphones("a-e\n  b\to  \n! x-y\n* x-y\n; x-y\n\nr2-_\ns2 a\nE@\t  2w\nz\n");
    const std::pair<const char*, bool> cases[] = {
        {"a-e", true},   {"A-E", true}, {"b-o", true},  {"r2-_", true}, {"s2-a", true},
        {"E@-2w", true}, {"z-", true},  {"x-y", false}, {"e-a", false},
    };
    for (const auto& [name, held] : cases)
        EXPECT_EQ(tts::ProsodyModule().diphones.Contains(name), held) << name;
    EXPECT_EQ(tts::ProsodyModule().diphones.Count(), 6u);
    // Releasing leaves an empty list; a later LoadDiphoneList fills it again.
    tts::ReleaseDiphoneList();
    EXPECT_EQ(tts::ProsodyModule().diphones.Count(), 0u);
}

// Each token carries its code in brackets: [--] marks the start, the points that end a sentence
// and a hyphen inside a word, [XX] marks a word with no key, and punctuation gets its own code,
// such as [.-] for "..." and [..] for one point.
TEST(Tokenise, KeyCodesPunctuationAndBoundaries) {
    ASSERT_TRUE(LoadProsodyText(W(kSectionsInOrder)));
    const std::pair<const char8_t*, TextLines> cases[] = {
        {u8"Ele disse que sim, e foi... Fim? Sim!",
         {"[--]", "[XX]Ele", "[XX]disse", "[QU]que", "[XX]sim", "[,,],", "[CJ]e", "[XX]foi",
          "[.-].", "[--]", "[XX]Fim", "[\?\?]?", "[--]", "[XX]Sim", "[!!]!", "[--]"}},
        {u8"guarda-chuva", {"[--]", "[XX]guarda", "[--]-", "[XX]chuva"}},
        {u8"  ", {"[--]"}},
        {u8"a.", {"[--]", "[XX]a", "[..].", "[--]"}},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(tts::Tokenise(W(text)), expected) << S(text);
    // Accented letters stay inside the word rather than splitting it.
    std::string word = W(u8"ação");
    EXPECT_EQ(tts::Tokenise(word), (TextLines{"[--]", "[XX]" + word}));
}

// With the flag off every token takes 555; with it on, a token takes the pattern that matches its
// previous, current and next keys, and boundaries and punctuation keep 555.
TEST(ApplyProsodyPatterns, RulesAndTheQuestionMark) {
    ASSERT_TRUE(LoadProsodyText(W(kSectionsInOrder)));
    TextLines tokens = {"[--]", "[XX]a", "[CJ]e", "[XX]b", "[..].", "[--]"};
    // "?73" after a pattern ending in 2 becomes 273.
    EXPECT_EQ(tts::ApplyProsodyPatterns(tokens, true),
              (TextLines{"555|", "552|a", "273|e", "552|b", "555|.", "555|"}));
    EXPECT_EQ(tts::ApplyProsodyPatterns(tokens, false),
              (TextLines{"555|", "555|a", "555|e", "555|b", "555|.", "555|"}));
    // At the start "?" continues from level 5.
    ASSERT_TRUE(LoadProsodyText(W(u8"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n|CJ|=?73\n")));
    EXPECT_EQ(tts::ApplyProsodyPatterns({"[CJ]e"}, true), TextLines{"573|e"});
    // With no patterns loaded the flag changes nothing.
    ASSERT_TRUE(LoadProsodyText(W(u8"[DURAÇÃO]\n[CHAVES]\n[PROSÓDIA]\n")));
    EXPECT_EQ(tts::ApplyProsodyPatterns(tokens, true),
              (TextLines{"555|", "555|a", "555|e", "555|b", "555|.", "555|"}));
}

// Level 5 of TABHERTZ is 50 and HERTZ is 200; with these the written pitch is 100, and a factor of
// 0 writes 0.
const char8_t* const kTimingFile =
    u8"[DURAÇÃO]\nk=100\na=100\ns=100\nr2=60\n__=200\n_,=300\n[CHAVES]\n[PROSÓDIA]\n"
    u8"HERTZ=200\nTABHERTZ=0,10,20,30,40,50,60,70,80,90\n";

// Pitch and duration factors scale the values read from the loaded file.
struct TimingCase {
    const char* what;
    TextLines phonemes;
    double pitchFactor, durationFactor;
    TextLines expected;
};

// A group starts with ";pattern|word", which is written back as ";word", and ends with ""; each
// phoneme becomes its name, its duration and, where the level allows, a point as percent and
// pitch. At 0.8, k's 100 ms gives 80 and the stressed vowel 116, as at 1.0 it gives 145; the
// phoneme after it takes the same length.
TEST(ComputeProsody, DurationsAndPitchPoints) {
    ASSERT_TRUE(LoadProsodyText(W(kTimingFile)));
    LoadAllDiphones({"_", "k", "a", "s", "zz"});
    const std::string stressedSyllable = ">" + std::string(1, '\xA8') + "a";
    const std::string syllable = std::string(1, '\xA8') + "k";
    const TimingCase cases[] = {
        {"0.8 of 100 is 80, stressed 116",
         {";555|casa", "k", ">a", "s", "a", "", "__"},
         1.0,
         0.8,
         {";casa", "k 80 50 100", "a 116 80 100", "s 116", "a 116 50 100", "", "_ 160 50 100"}},
        {"a level of 0 gives no point",
         {";059|ka", "k", ">a", ""},
         1.0,
         1.0,
         {";ka", "k 100", "a 145 80 100", ""}},
        {"pitch factor 0 writes 0 Hz", {";555|ka", "k", ""}, 0.0, 1.0, {";ka", "k 100 50 0", ""}},
        {"a pattern character that is not a digit gives no point",
         {";x5y|kas", "k", ">a", "s", ""},
         1.0,
         1.0,
         {";kas", "k 100", "a 145 80 100", "s 145", ""}},
        {"13 letters: 80 % before the stress",
         {";555|abcdefghijklm", "k", ">a", "k", ""},
         1.0,
         1.0,
         {";abcdefghijklm", "k 80 50 100", "a 145 80 100", "k 145 50 100", ""}},
        {"9 letters: 90 %",
         {";555|abcdefghi", "k", ">a", ""},
         1.0,
         1.0,
         {";abcdefghi", "k 90 50 100", "a 145 80 100", ""}},
        {"8 letters: whole",
         {";555|abcdefgh", "k", ">a", ""},
         1.0,
         1.0,
         {";abcdefgh", "k 100 50 100", "a 145 80 100", ""}},
        {"pauses",
         {";555|,", "_,", ";555|x", "_", "_ 250", "_ zz", ""},
         1.0,
         1.0,
         {";,", "_ 300 50 100", ";x", "_ 100 50 100", "_ 250", "_ 100", ""}},
        {"syllable marks",
         {";555|kaka", "k", stressedSyllable, syllable, "a", ""},
         1.0,
         1.0,
         {";kaka", "k 100 50 100", "a 145 80 100", "k 100", "a 100 50 100", ""}},
        {"a mark alone writes nothing",
         {";555|ka", ">", "a", ""},
         1.0,
         1.0,
         {";ka", "a 145 80 100", ""}},
        {"an unknown phoneme lasts 100 ms",
         {";555|zz", "zz", ""},
         1.0,
         1.0,
         {";zz", "zz 100 50 100", ""}},
    };
    // The what text names each case, since the phoneme lists are hard to tell apart.
    for (const TimingCase& c : cases)
        EXPECT_EQ(tts::ComputeProsody(c.phonemes, c.pitchFactor, c.durationFactor), c.expected)
            << c.what;
}

// Where the voice lacks the diphone between two phonemes, a 50 ms phoneme is put between them;
// which one depends on the pairs that are listed, as the notes in the expected list show.
TEST(ComputeProsody, BridgesWhereTheVoiceLacksTheDiphone) {
    ASSERT_TRUE(LoadProsodyText(W(kTimingFile)));
    LoadDiphones("r2-_\na-Y\n_-k\n");
    TextLines phonemes = {";555|x", "k", "a", "r2", "", ";555|y", "a", "k", ""};
    TextLines expected = {
        ";x",   "k 100 50 100", "_ 50", "a 100",         // k-a missing, k-y missing
        "y 50", "r2 60",                                 // a-r2 missing, a-y held
        "",     ";y",           "_ 50", "a 100 50 100",  // r2-a missing, r2-_ held
        "y 50", "k 100",        ""};
    EXPECT_EQ(tts::ComputeProsody(phonemes, 1.0, 1.0), expected);
}

TEST(ComputeProsody, OddFactorsStayInRange) {
    ASSERT_TRUE(LoadProsodyText(W(kTimingFile)));
    LoadAllDiphones({"_", "k"});
    const std::pair<double, const char*> cases[] = {
        {-1.0, "k 0"}, {std::numeric_limits<double>::quiet_NaN(), "k 0"}, {2.0, "k 200"}};
    for (const auto& [factor, expected] : cases)
        EXPECT_EQ(tts::ComputeProsody({";000|k", "k", ""}, 1.0, factor)[1], expected) << factor;
}

}  // namespace
