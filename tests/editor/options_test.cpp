// The speech options as the user meets them in the line editor: the speech history, the
// punctuation levels, the echo modes, key help, and the settings kept in KELMAR.INI across runs.
#include <algorithm>
#include <regex>

#include "editor_fixture.h"

namespace editortest {
namespace {

using Sounds = std::vector<std::string>;

// A line with every sign of the punctuation table but the apostrophe (which the shell that runs
// the program would take), and the signs each level adds to the one below.
const std::string kSignLine = "a #$%&*+/<=>@\\^_|~ \"()[]{}-!?` .,;: z";
const std::string kAddedSigns[] = {"#$%&*+/<=>@\\^_|~", "\"()[]{}-!?`", ".,;:"};

// The recordings of the signs of kSignLine that `level` (1 some .. 3 all) names, in order.
Sounds SignsNamedAt(int level) {
    Sounds named;
    for (const char c : kSignLine)
        for (int added = 0; added < level; ++added)
            if (kAddedSigns[added].find(c) != std::string::npos)
                named.push_back("_" + std::to_string(static_cast<unsigned char>(c)));
    return named;
}

// The recordings only: what names characters and prompts.
Sounds Recordings(const Sounds& sounds) {
    Sounds kept;
    for (const std::string& s : sounds)
        if (s[0] == '_') kept.push_back(s);
    return kept;
}

class OptionsTest : public LineEditorTest {
protected:
    // The built KELMAR.INI, without natural reading (which leaves some signs unsaid on its own),
    // and with these lines of section [FALA].
    void WriteSettings(const std::string& falaLines) {
        WriteIni("", {{"LEITURANATURAL=SIM", "LEITURANATURAL=N"}});
        if (!falaLines.empty())
            std::ofstream(folder_ / "KELMAR.INI", std::ios::app) << "\n[FALA]\n" << falaLines;
    }
    std::string Ini() const { return ReadFile(folder_ / "KELMAR.INI"); }
};

TEST_F(OptionsTest, EachPunctuationLevelNamesTheSignsOfItsTable) {
    const char* const kLevels[] = {"NENHUMA", "ALGUMA", "MAIORIA", "TODA"};
    for (int level = 0; level < 4; ++level) {
        WriteSettings(std::string("PONTUACAO=") + kLevels[level] + "\n");
        const EditorRun run = Run("key ctrl+F1\nkey Enter\n", EditText(kSignLine, 60));
        EXPECT_EQ(Recordings(run.sounds), SignsNamedAt(level)) << kLevels[level];
    }
}

TEST_F(OptionsTest, ShippedDefaultNamesEverySign) {
    WriteSettings("");
    EXPECT_EQ(Recordings(Run("key ctrl+F1\nkey Enter\n", EditText(kSignLine, 60)).sounds),
              SignsNamedAt(3));
}

TEST_F(OptionsTest, LoneSignIsNamedAtEveryLevel) {
    WriteSettings("PONTUACAO=NENHUMA\n");
    EXPECT_EQ(Recordings(Run("key ctrl+F1\nkey Enter\n", EditText("%", 10)).sounds), Sounds{"_37"});
}

// The key goes from the shipped "all" round to "none", says the new level and keeps it; the
// history copies what was said.
TEST_F(OptionsTest, KeyCyclesTheReadingLevelSaysItAndKeepsIt) {
    WriteSettings("");
    const EditorRun run = Run("key ctrl+shift+F5\nkey ctrl+F1\nkey ctrl+shift+F4\nkey Enter\n",
                              EditText(kSignLine, 60));
    EXPECT_EQ(run.answer, "13 " + kSignLine);
    EXPECT_EQ(Recordings(run.sounds), Sounds{});
    EXPECT_EQ(run.clipboard, kSignLine) << "the reading is the newest entry";
    EXPECT_NE(Ini().find("[FALA]\nPONTUACAO=NENHUMA\n"), std::string::npos);

    const EditorRun again = Run("key ctrl+shift+F5\nkey ctrl+shift+F4\nkey Enter\n");
    EXPECT_EQ(again.clipboard, "pontua\xC3\xA7\xC3\xA3o alguma");
    EXPECT_NE(Ini().find("PONTUACAO=ALGUMA\n"), std::string::npos);
    EXPECT_EQ(Ini().find("NENHUMA"), std::string::npos) << "one value, changed in place";
}

// Readings, then the history's keys: repeat, back to the oldest and beyond, copy, forward to the
// newest and beyond. Each step says its entry the way it was said (spelled, a prompt...).
TEST_F(OptionsTest, HistoryRepeatsStepsAndCopies) {
    const EditorRun run = Run(
        "key ctrl+shift+F1\nkey ctrl+shift+F2\nkey ctrl+shift+F3\n"
        "key F1\nkey F1\nkey F4\n"
        "key ctrl+shift+F1\nkey ctrl+shift+F2\nkey ctrl+shift+F2\nkey ctrl+shift+F2\n"
        "key ctrl+shift+F4\nkey ctrl+shift+F3\nkey ctrl+shift+F3\nkey ctrl+shift+F3\nkey Enter\n",
        EditText("um CPF"));
    EXPECT_EQ(run.answer, "13 um CPF") << "the keys leave the line as it was";
    EXPECT_EQ(run.sounds, (Sounds{"beep",    "beep", "beep",  // nothing said yet
                                  "speech",  "_67",  "_80",  "_70",     "_FALDLG",  // F1, F1, F4
                                  "_FALDLG",                                        // repeat
                                  "_67",     "_80",  "_70",  "speech",  "beep",  // back, back, none
                                  "click",                                       // copy
                                  "_67",     "_80",  "_70",  "_FALDLG", "beep"}));  // forward
    EXPECT_EQ(run.clipboard, "um");
}

TEST_F(OptionsTest, PromptIsCopiedByItsText) {
    const EditorRun run = Run("key F4\nkey ctrl+shift+F4\nkey Enter\n");
    EXPECT_EQ(run.clipboard, "eco desligado");
}

// The time is one entry, said again from the same recordings and copied as hours:minutes.
TEST_F(OptionsTest, TimeIsOneEntrySaidAgainAsItWasSaid) {
    const EditorRun run = Run("key F8\nkey ctrl+shift+F1\nkey ctrl+shift+F4\nkey Enter\n");
    Sounds heard = run.sounds;
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "click");
    heard.pop_back();
    ASSERT_EQ(heard.size() % 2, 0u);
    const Sounds first(heard.begin(), heard.begin() + heard.size() / 2);
    EXPECT_EQ(Sounds(heard.begin() + heard.size() / 2, heard.end()), first);
    EXPECT_NE(std::find(first.begin(), first.end(), "_horas") == first.end(),
              std::find(first.begin(), first.end(), "_hora") == first.end());
    EXPECT_TRUE(std::regex_match(run.clipboard, std::regex("[0-9]{1,2}:[0-9]{2}")))
        << run.clipboard;
}

// In real time: the key that repeats cuts the reading, and the next key cuts the repeat.
TEST_F(OptionsTest, AKeyCutsWhatTheHistorySays) {
    const EditorRun run =
        Run("key ctrl+F1\nwait 300\nkey ctrl+shift+F1\nwait 300\nkey Right\nkey Enter\n",
            EditText("uma frase bem comprida para ser dita de novo"), "KELMAR_REALTIME=1 ");
    EXPECT_EQ(run.sounds, (Sounds{"speech", "reset", "speech", "reset", "_117", "reset"}));
}

struct EchoCase {
    const char* name;
    std::string settings;  // lines of [FALA]
    Sounds sounds;
    std::string newest;  // the history's newest entry, copied
};

void PrintTo(const EchoCase& c, std::ostream* out) {
    *out << c.name;
}

// "um, doiz", a correction, "s." and Enter.
const EchoCase kEchoCases[] = {
    {"characters",
     "",
     {"_117", "_109", "_44", "_32", "_100", "_111", "_105", "_122", "_DEL", "_122", "_115", "_46"},
     "apagado"},
    {"words", "ECO=PALAVRAS\n", {"speech", "_44", "_DEL", "_122", "speech", "_46"}, "dois"},
    {"both",
     "ECO=AMBOS\n",
     {"_117", "_109", "speech", "_44", "_32", "_100", "_111", "_105", "_122", "_DEL", "_122",
      "_115", "speech", "_46"},
     "dois"},
    {"none", "ECO=NENHUM\n", {"_DEL", "_122"}, "apagado"},
    {"characters_without_signs",
     "PONTUACAOECO=NENHUMA\n",
     {"_117", "_109", "_32", "_100", "_111", "_105", "_122", "_DEL", "_122", "_115"},
     "apagado"},
    {"words_without_signs",
     "ECO=palavras\nPONTUACAOECO=nenhuma\n",
     {"speech", "_DEL", "_122", "speech"},
     "dois"},
};

class EchoModes : public OptionsTest, public ::testing::WithParamInterface<EchoCase> {};

TEST_P(EchoModes, TypedSentenceWithACorrection) {
    WriteSettings(GetParam().settings);
    const EditorRun run =
        Run("text um, doiz\nkey Backspace\ntext s.\nkey ctrl+shift+F4\nkey Enter\n");
    EXPECT_EQ(run.answer, "um, dois.");
    Sounds heard = run.sounds;
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard.back(), "click");  // the copy
    heard.pop_back();
    EXPECT_EQ(heard, GetParam().sounds);
    EXPECT_EQ(run.clipboard, GetParam().newest);
}

INSTANTIATE_TEST_SUITE_P(Cases, EchoModes, ::testing::ValuesIn(kEchoCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(OptionsTest, EnterEndsTheLastWord) {
    WriteSettings("ECO=PALAVRAS\n");
    const EditorRun run = Run("text fim\nkey Enter\n");
    EXPECT_EQ(run.sounds, Sounds{"speech"});
}

TEST_F(OptionsTest, EchoKeyCyclesAndF4StillTurnsEchoOff) {
    WriteSettings("");
    const EditorRun run =
        Run("key ctrl+shift+F6\nkey ctrl+shift+F4\nkey F4\ntext a b\nkey Enter\n");
    EXPECT_EQ(run.clipboard, "eco palavras");
    EXPECT_EQ(run.sounds, (Sounds{"speech", "click", "_FALDLG"}));
    EXPECT_NE(Ini().find("ECO=PALAVRAS\n"), std::string::npos);
}

// Changed by key in one run, in force in the next.
TEST_F(OptionsTest, SettingsKeptAcrossARestart) {
    WriteSettings("");
    const std::string before = Ini();
    Run("key ctrl+shift+F5\nkey ctrl+shift+F5\nkey ctrl+shift+F6\nkey ctrl+shift+F8\nkey Enter\n");
    const std::string after = Ini();
    EXPECT_EQ(after.substr(0, before.size()), before) << "the rest of the file is kept";
    EXPECT_NE(after.find("PONTUACAO=ALGUMA\n"), std::string::npos) << after;
    EXPECT_NE(after.find("ECO=PALAVRAS\n"), std::string::npos);
    EXPECT_NE(after.find("PONTUACAOECO=NENHUMA\n"), std::string::npos);

    const EditorRun reading = Run("key ctrl+F1\nkey Enter\n", EditText(kSignLine, 60));
    EXPECT_EQ(Recordings(reading.sounds), SignsNamedAt(1));
    const EditorRun typing = Run("text um, x\nkey Enter\n");
    EXPECT_EQ(typing.sounds, (Sounds{"speech", "speech"}));
}

TEST_F(OptionsTest, UnknownValueIsSaidAndTheDefaultKept) {
    WriteSettings("PONTUACAO=muita\n");
    const EditorRun run = Run("key ctrl+F1\nkey Enter\n", EditText("a # b", 10));
    EXPECT_EQ(Recordings(run.sounds), Sounds{"_35"});
    const std::string errors = ReadFile(folder_ / "errors.txt");
    EXPECT_NE(errors.find("PONTUACAO=muita"), std::string::npos);
    EXPECT_NE(errors.find("no level is chosen"), std::string::npos) << errors;
}

}  // namespace
}  // namespace editortest
