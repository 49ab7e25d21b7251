// The shipped Portuguese data read by the engine's own loaders: well-known words keep their
// phonemes and stress, abbreviations expand, a short sentence keeps its melody and rhythm, and
// the five files agree on one phoneme inventory.
#include <gtest/gtest.h>

#include <cstdlib>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "tts/exceptions.h"
#include "tts/frontend.h"
#include "tts/letter_rules.h"
#include "tts/normalise.h"
#include "tts/prosody.h"

namespace {

std::string Cp(const char8_t* utf8) {
    return plat::Utf8ToCp1252(reinterpret_cast<const char*>(utf8));
}
std::string Utf(const std::string& cp1252) {
    return plat::Cp1252ToUtf8(cp1252);
}

// The installed data: the folder the test runner names, else the one beside this test's build.
std::string DataFolder() {
    if (const char* share = std::getenv("KELMAR_SHARE_DIR"); share != nullptr && *share != '\0')
        return std::string(share) + "/tts";
    std::string self = plat::ProgramPath();
    std::string tests = self.substr(0, self.find_last_of('/'));
    return tests.substr(0, tests.find_last_of('/')) + "/share/kelmar/tts";
}

const unsigned char kMark = 0xA8;  // the "¨" the rules put before phonemes

std::string WithoutMarks(std::string line) {
    std::erase(line, static_cast<char>(kMark));
    return line;
}

// The phonemes of the first word of a text, blank-separated, ">" kept on the stressed one.
std::string WordPhonemes(const std::string& cp1252Word) {
    tts::FrontEndResult r = tts::RunFrontEnd(cp1252Word, 1.0, 1.0);
    std::string out;
    bool inWord = false;
    for (const std::string& line : r.phonemes) {
        if (line.size() >= 5 && line[0] == ';' && line[4] == '|') {
            if (inWord) break;
            inWord = line.size() > 5;
            continue;
        }
        if (!inWord) continue;
        if (line.empty()) break;
        out += (out.empty() ? "" : " ") + WithoutMarks(line);
    }
    return out;
}

std::vector<std::string> RuleOutputPhonemes(const tts::LetterRule& rule) {
    std::vector<std::string> names;
    std::string output = rule.output.substr(0, tts::kRuleOutputUsed);
    std::stringstream pieces(output);
    for (std::string piece; std::getline(pieces, piece, '&');) names.push_back(WithoutMarks(piece));
    return names;
}

class ShippedData : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        loaded_ = tts::LoadFrontEnd(tts::FrontEndFilesIn(DataFolder(), "portug"), error);
        error_ = error;
    }
    void SetUp() override { ASSERT_TRUE(loaded_) << Utf(error_) << " in " << DataFolder(); }
    static std::set<std::string> DurationNames() {
        std::set<std::string> names;
        for (const auto& d : tts::ProsodyModule().durations) names.insert(d.name);
        return names;
    }
    static inline bool loaded_ = false;
    static inline std::string error_;
};

TEST_F(ShippedData, WellKnownWordsKeepTheirPhonemesAndStress) {
    struct Case {
        const char8_t* word;
        const char* phonemes;
    };
    const Case cases[] = {
        {u8"casa", "k >a z a"},
        {u8"coração", "k o r a s >an w"},
        {u8"porta", "p >o2 r2 t a"},
        {u8"Brasil", "b r a z >i w"},
        {u8"leite", "l >e y tS i"},
        {u8"filho", "f >i L u"},
        {u8"carro", "k >a R u"},
        {u8"rato", "R >a t u"},
        {u8"mãe", "m >an y"},
        {u8"cantar", "k an t >a r2"},
        {u8"muito", "m >un y t u"},
        {u8"táxi", "t >a k s i"},
        {u8"exemplo", "e z >en p l u"},
        {u8"homens", ">o m en y s2"},
        {u8"viagens", "v i >a Z en y s2"},
        {u8"porque", "p >o r2 k i"},
        {u8"hífen", ">i f en y"},
        {u8"hoje", ">o Z i"},
        {u8"quando", "k w >an d u"},
        {u8"guerra", "g >e2 R a"},
        {u8"água", ">a g w a"},
        {u8"gente", "Z >en tS i"},
        {u8"cidade", "s i d >a dZ i"},
        {u8"mesmo", "m >e z m u"},
        {u8"janela", "Z a n >e2 l a"},
        {u8"sol", "s >o2 w"},
        {u8"você", "v o s >e"},
        {u8"lâmpada", "l >an p a d a"},
        {u8"feliz", "f e l >i s2"},
        {u8"café", "k a f >e2"},
        {u8"ônibus", ">o n i b u s2"},
        {u8"telefone", "t e l e f >o n i"},
        {u8"pessoas", "p e s >o a s2"},
        {u8"chuva", "S >u v a"},
        {u8"banho", "b >an J u"},
        // open and closed e and o told by the ending, common words held by an exception
        {u8"toque", "t >o2 k i"},
        {u8"gota", "g >o t a"},
        {u8"pele", "p >e2 l i"},
        {u8"ele", ">e l i"},
        {u8"ingleses", "in g l >e z i s2"},
        {u8"forem", "f >o r en y"},
        {u8"melhor", "m e L >o2 r2"},
        {u8"voz", "v >o2 s2"},
        // after a written accent the e or o of an ending that calls for an open one is closed
        {u8"número", "n >u m e r u"},
        {u8"árvore", ">a r2 v o r i"},
        {u8"hipótese", "i p >o2 t e z i"},
        // an ending opens the e or o only where the stress falls: not after a written accent,
        // not in the past of -er verbs nor in the feminine of -dor, nor before the stress
        {u8"espera", "e s p >e2 r a"},
        {u8"câmera", "k >a m e r a"},
        {u8"bebera", "b e b >e r a"},
        {u8"esperam", "e s p >e2 r an w"},
        {u8"venderam", "v en d >e r an w"},
        {u8"teclas", "t >e2 k l a s2"},
        {u8"objeto", "o b Z >e2 t u"},
        {u8"preto", "p r >e t u"},
        {u8"mostra", "m >o2 s t r a"},
        {u8"mostramos", "m o s t r >a m u s2"},
        {u8"ignora", "i g n >o2 r a"},
        {u8"vendedora", "v en d e d >o r a"},
        {u8"provavelmente", "p r o v a v e2 w m >en tS i"},
        // common words the endings do not tell, each with its exception
        {u8"modo", "m >o2 d u"},
        {u8"letra", "l >e t r a"},
        {u8"controle", "k on t r >o l i"},
        {u8"etc", "e t s >e2 t e r a"},
        // x as ks, s or ch, and stress on a diphthong or a vowel before a closing nasal
        {u8"êxito", ">e z i t u"},
        {u8"axila", "a k s >i l a"},
        {u8"roxo", "R >o S u"},
        {u8"trouxe", "t r >o w s i"},
        {u8"baseei", "b a z e >e y"},
        {u8"ainda", "a >in d a"},
        // the u said after q and g where a diaeresis was once written, and where it is not
        {u8"cinquenta", "s in k w >en t a"},
        {u8"tranquilo", "t r an k w >i l u"},
        {u8"linguiça", "l in g w >i s a"},
        {u8"quente", "k >en tS i"},
        {u8"seguinte", "s e g >in tS i"},
        // words the stress never marks, and a plural found through its singular's exception
        {u8"sim", "s in"},
        {u8"não", "n an w"},
        {u8"de", "dZ i"},
        {u8"novos", "n >o2 v u s2"},
        {u8"anexos", "a n >e2 k s u s2"},
    };
    for (const Case& c : cases) {
        std::string word = Cp(c.word);
        EXPECT_EQ(WordPhonemes(word), c.phonemes) << reinterpret_cast<const char*>(c.word);
    }
}

TEST_F(ShippedData, AbbreviationsExpandBeforeAPointAndABlank) {
    struct Case {
        const char8_t* text;
        const char8_t* normalised;
    };
    const Case cases[] = {
        {u8"Sr. Silva", u8"senhor Silva"},
        {u8"a Sra. Lima", u8"a senhora Lima"},
        {u8"Dr. Paulo e Dra. Ana", u8"doutor Paulo e doutora Ana"},
        {u8"Av. Paulista", u8"avenida Paulista"},
        {u8"PROF. Souza", u8"professor Souza"},
        {u8"R. Direita", u8"rua Direita"},
        {u8"Pç. da Sé", u8"praça da Sé"},
        {u8"Cia. Ltda. fim", u8"companhia limitada fim"},
        // at the end of the text the abbreviation expands and its point ends the sentence
        {u8"o Sr.", u8"o senhor."},
        {u8"pão, leite etc.", u8"pão, leite etcétera."},
        // ordinary words that end a sentence are no abbreviations
        {u8"vou ver. ele tem dez. ", u8"vou ver. ele tem dez. "},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Utf(tts::NormaliseText(Cp(c.text))), reinterpret_cast<const char*>(c.normalised));
    }
}

TEST_F(ShippedData, ShortSentenceKeepsItsRhythmAndMelody) {
    tts::FrontEndResult r = tts::RunFrontEnd("Bom dia.", 1.0, 0.8);
    const std::vector<std::string> expected = {
        ";",
        "_ 48 50 130",
        "",
        ";Bom",
        "b 56 50 130",
        "on 127 80 140",
        "",
        ";dia",
        "dZ 76 50 140",
        "i 98 80 110",
        "a 80 50 91",
        "",
        ";.",
        "_ 336 50 130",
        ";",
        "_ 48 50 130",
        "",
        "_ 48",
    };
    EXPECT_EQ(r.lines, expected);
}

// The melody that tells a question from a statement is carried by the last word's stressed
// vowel: high in a question, low in a statement.
TEST_F(ShippedData, QuestionRisesWhereAStatementFalls) {
    auto stressedPitch = [](const char* text) {
        tts::FrontEndResult r = tts::RunFrontEnd(text, 1.0, 1.0);
        int pitch = -1;
        for (const std::string& line : r.lines) {  // the last point at 80 % is the stress
            std::istringstream in(line);
            std::string name;
            int ms = 0, position = 0, hz = 0;
            if (in >> name >> ms >> position >> hz && position == 80) pitch = hz;
        }
        return pitch;
    };
    int question = stressedPitch("Ele vem?");
    int statement = stressedPitch("Ele vem.");
    int exclamation = stressedPitch("Ele vem!");
    EXPECT_GT(question, 130);
    EXPECT_LT(statement, 130);
    EXPECT_GT(exclamation, question);
}

TEST_F(ShippedData, WordsJoinOverWordFinalRAndS) {
    tts::FrontEndResult r = tts::RunFrontEnd("mar azul, os amigos", 1.0, 1.0);
    std::vector<std::string> names;
    for (const std::string& line : r.lines) {
        if (line.empty() || line[0] == ';') continue;
        names.push_back(line.substr(0, line.find(' ')));
    }
    const std::vector<std::string> expected = {"_", "m", "a", "r", "a", "z", "u", "w",  "_",
                                               "u", "z", "a", "m", "i", "g", "u", "s2", "_"};
    EXPECT_EQ(names, expected);
}

// Every phoneme a rule can write has a duration and diphones in the voice, and the inventory
// names no phoneme that has no duration: a name missing from one file would be said with a
// made-up length or bridged by pauses.
TEST_F(ShippedData, FilesAgreeOnOnePhonemeInventory) {
    const std::set<std::string> durations = DurationNames();
    std::set<std::string> inDiphones;
    const tts::StringList& diphones = tts::ProsodyModule().diphones;
    for (std::size_t i = 0; i < diphones.Count(); ++i) {
        const std::string& d = diphones.Get(i);
        std::size_t dash = d.find('-');
        ASSERT_NE(dash, std::string::npos) << d;
        for (const std::string& name : {d.substr(0, dash), d.substr(dash + 1)}) {
            EXPECT_TRUE(durations.count(name)) << "diphone " << d << " names " << name;
            inDiphones.insert(name);
        }
    }
    for (int c = 32; c < 256; ++c) {
        const tts::RuleChain* chain = tts::RuleChainOf(static_cast<unsigned char>(c));
        if (chain == nullptr) continue;
        for (const tts::LetterRule& rule : *chain) {
            for (const std::string& name : RuleOutputPhonemes(rule)) {
                EXPECT_FALSE(name.empty())
                    << "rule (" << Utf(rule.centre) << ") writes an empty line";
                EXPECT_TRUE(durations.count(name)) << "no duration for " << Utf(name);
                EXPECT_TRUE(inDiphones.count(name)) << "no diphone with " << Utf(name);
            }
        }
    }
    for (const char* pause : {"_", "__", "_,", "_;", "_:", "_.", "_!", "_?", "_(", "_)"})
        EXPECT_TRUE(durations.count(pause)) << pause;
}

// An alias is read by the rules letter by letter: a letter without any rule would be dropped.
TEST_F(ShippedData, EveryAliasLetterHasARule) {
    for (const tts::palavra_alias& entry : tts::Exceptions().entries) {
        EXPECT_FALSE(entry.Alias.empty()) << Utf(entry.Word);
        EXPECT_EQ(entry.Word.find(' '), std::string::npos) << Utf(entry.Word);
        for (unsigned char c : entry.Alias) {
            const tts::RuleChain* chain = tts::RuleChainOf(c);
            EXPECT_TRUE(chain != nullptr && !chain->empty())
                << Utf(entry.Word) << ": no rule for " << Utf(std::string(1, static_cast<char>(c)));
        }
    }
}

TEST_F(ShippedData, KeyCodesAndPatternsHaveTheirFixedWidths) {
    const tts::ProsodyState& p = tts::ProsodyModule();
    for (const tts::TChave& key : p.keys) EXPECT_EQ(key.Code.size(), 2u) << Utf(key.Keyword);
    for (const tts::TProsodia& rule : p.patterns) {
        ASSERT_EQ(rule.Pattern.size(), 3u) << rule.Pattern;
        for (std::size_t i = 0; i < 3; ++i) {
            char digit = rule.Pattern[i];
            if (i == 0 && digit == '?') continue;
            ASSERT_TRUE(digit >= '0' && digit <= '9') << rule.Pattern;
            EXPECT_GT(p.hertzLevels[digit - '0'], 0) << rule.Pattern << " uses a silent level";
        }
    }
}

}  // namespace
