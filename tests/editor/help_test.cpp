// Key help in the line editor: with it on, every key of the editor's tables says what it does and
// does nothing else; the key that turned it on, or Esc, turns it off.
#include "editor_fixture.h"

namespace editortest {
namespace {

using Sounds = std::vector<std::string>;

struct HelpCase {
    const char* key;          // as the key script names it
    const char* description;  // UTF-8
    Sounds after = {};        // sounded after the description (a typed character)
};

void PrintTo(const HelpCase& c, std::ostream* out) {
    *out << c.key;
}

const HelpCase kHelpCases[] = {
    {"F1", "diz a palavra seguinte"},
    {"F4", "liga e desliga o eco"},
    {"F8", "diz a hora"},
    {"F12", "abre o endereço ou documento da palavra no cursor"},
    {"Home", "vai ao início da linha"},
    {"Left", "volta um caractere e o diz"},
    {"Right", "diz o caractere e avança e com Alt diz a letra pelo alfabeto fonético"},
    {"End", "vai ao fim do texto"},
    {"Delete", "apaga o caractere no cursor ou com Shift o trecho marcado"},
    {"shift+Delete", "apaga o caractere no cursor ou com Shift o trecho marcado"},
    {"ctrl+F1", "diz a linha toda"},
    {"ctrl+F4", "muda a velocidade da fala"},
    {"ctrl+F8", "diz a data"},
    {"ctrl+F9", "com Alt ou Shift entra na revisão da tela e sem eles termina a edição"},
    {"ctrl+alt+F9", "com Alt ou Shift entra na revisão da tela e sem eles termina a edição"},
    {"ctrl+Left", "volta uma palavra"},
    {"ctrl+Right", "avança uma palavra"},
    {"shift+Insert", "cola no cursor"},
    {"ctrl+Insert", "copia a linha ou o trecho marcado"},
    {"ctrl+alt+1", "nada"},
    {"Up", "termina a edição"},
    {"F5", "termina a edição"},
    {"ctrl+c", "copia a linha ou o trecho marcado"},
    {"ctrl+d", "apaga do cursor até o fim"},
    {"Backspace", "apaga o caractere antes do cursor"},
    {"Tab", "termina a edição"},
    {"ctrl+Enter", "termina a edição"},
    {"Enter", "termina a edição"},
    {"ctrl+k", "diz a posição do cursor"},
    {"ctrl+s", "apaga do início até o cursor"},
    {"ctrl+u", "desfaz as mudanças da linha"},
    {"ctrl+v", "cola no cursor"},
    {"ctrl+y", "apaga a linha toda"},
    {"ctrl+\\", "disca a linha em tons de telefone"},
    {"ctrl+Backspace", "apaga a palavra no cursor"},
    {"ctrl+b", "nada"},
    {"x", "escreve", {"_120"}},
    {"ctrl+shift+F1", "repete a última fala"},
    {"ctrl+shift+F2", "volta uma fala no histórico"},
    {"ctrl+shift+F3", "avança uma fala no histórico"},
    {"ctrl+shift+F4", "copia a fala ouvida"},
    {"ctrl+shift+F5", "muda a pontuação da leitura"},
    {"ctrl+shift+F6", "muda o eco da digitação"},
    {"ctrl+shift+F8", "muda a pontuação do eco"},
    // The console's own keys: described, never performed (the program would end, the answer lost).
    {"alt+F4", "fecha o programa"},
    {"ctrl+Break", "interrompe o programa"},
    {"ctrl+shift+F9", "com Alt ou Shift entra na revisão da tela e sem eles termina a edição"},
    {"ctrl+shift+F10", "liga e desliga a linha braille"},
    {"ctrl+shift+F11", "liga o teclado braille de acordes ou passa ao modo seguinte"},
    {"ctrl+alt+F11", "liga o teclado braille de acordes ou passa ao modo seguinte"},
    {"ctrl+shift+F12", "desliga o teclado braille de acordes"},
    {"ctrl+alt+F12", "desliga o teclado braille de acordes"},
};

class KeyHelp : public LineEditorTest, public ::testing::WithParamInterface<HelpCase> {};

// Help on, the key, help off with Esc, then the history's back and copy bring the description to
// the clipboard. The line, the clipboard given and the settings are as they were.
TEST_P(KeyHelp, KeySaysWhatItDoesAndDoesNothing) {
    const HelpCase& c = GetParam();
    const std::string ini = ReadFile(ShareFolder() / "KELMAR.INI");
    const EditorRun run = Run("clipboard colado\nkey ctrl+shift+F7\nkey " + std::string(c.key) +
                                  "\nkey Esc\nkey ctrl+shift+F2\nkey ctrl+shift+F4\nkey Enter\n",
                              EditText("ab cd"));
    EXPECT_EQ(run.answer, "13 ab cd");
    EXPECT_EQ(run.clipboard, c.description);
    Sounds expected = {"speech", "speech"};
    expected.insert(expected.end(), c.after.begin(), c.after.end());
    expected.insert(expected.end(), {"speech", "speech", "click"});
    EXPECT_EQ(run.sounds, expected);
    EXPECT_EQ(ReadFile(folder_ / "KELMAR.INI"), ini);
}

INSTANTIATE_TEST_SUITE_P(EditorKeys, KeyHelp, ::testing::ValuesIn(kHelpCases),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.key))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name + "_" + std::to_string(info.index);
                         });

TEST_F(LineEditorTest, KeyHelpGoesOffWithItsOwnKey) {
    const EditorRun run =
        Run("key ctrl+shift+F7\nkey ctrl+shift+F7\ntext a\nkey ctrl+shift+F4\nkey Enter\n");
    EXPECT_EQ(run.answer, "a");
    EXPECT_EQ(run.sounds, (Sounds{"speech", "speech", "_97", "click"}));
    EXPECT_EQ(run.clipboard, "ajuda de teclas desligada");
}

}  // namespace
}  // namespace editortest
