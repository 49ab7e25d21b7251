// The line editor's own keys without Shift, against what each must do: the function keys and
// Ctrl with a function key either act (say a word, the line, the time, change the echo, ask for
// the speed) or end editing and hand their code to the program. The Ctrl+Shift keys added beside
// them arrive as the same codes with Shift held, and must never take these.
#include <algorithm>

#include "editor_fixture.h"

namespace editortest {
namespace {

using Sounds = std::vector<std::string>;

struct PlainKey {
    const char* key;     // as the key script names it
    const char* answer;  // the key code that ended editing, and the text
    Sounds sounds;       // what was heard, in order; {"time"} is a time or date said
};

void PrintTo(const PlainKey& c, std::ostream* out) {
    *out << c.key;
}

const PlainKey kPlainKeys[] = {
    {"F1", "13 ab cd", {"speech"}},
    {"F2", "60 ab cd", {}},
    {"F3", "61 ab cd", {}},
    {"F4", "13 ab cd", {"_FALDLG"}},
    {"F5", "63 ab cd", {}},
    {"F6", "64 ab cd", {}},
    {"F7", "65 ab cd", {}},
    {"F8", "13 ab cd", {"time"}},
    {"F9", "67 ab cd", {}},
    {"F10", "13 ab cd", {}},  // a system key: never queued while Ctrl+Break is on
    {"F11", "69 ab cd", {}},
    {"ctrl+F1", "13 ab cd", {"speech"}},
    {"ctrl+F2", "95 ab cd", {}},
    {"ctrl+F3", "96 ab cd", {}},
    {"ctrl+F5", "98 ab cd", {}},
    {"ctrl+F6", "99 ab cd", {}},
    {"ctrl+F7", "100 ab cd", {}},
    {"ctrl+F8", "13 ab cd", {"time"}},
    {"ctrl+F9", "102 ab cd", {}},
    {"ctrl+F10", "103 ab cd", {}},
    {"alt+Right", "13 ab cd", {"_FON97"}},
    {"ctrl+alt+1", "13 ab cd", {}},
};

// A time or a date is several recordings and number words; the table names it "time".
Sounds Summarised(const Sounds& sounds) {
    const bool time = std::any_of(sounds.begin(), sounds.end(), [](const std::string& s) {
        return s.rfind("_hora", 0) == 0 || s.rfind("_de", 0) == 0 || s.rfind("_mes", 0) == 0;
    });
    return time ? Sounds{"time"} : sounds;
}

class PlainKeys : public LineEditorTest, public ::testing::WithParamInterface<PlainKey> {};

// The key, then Enter for the keys that leave the editor waiting; the speed key's question is
// answered with Esc, which keeps the speed.
TEST_P(PlainKeys, DoWhatTheyAlwaysDid) {
    const PlainKey& c = GetParam();
    const EditorRun run = Run("key " + std::string(c.key) + "\nkey Enter\n", EditText("ab cd"));
    EXPECT_EQ(run.answer, c.answer);
    EXPECT_EQ(Summarised(run.sounds), c.sounds);
}

INSTANTIATE_TEST_SUITE_P(EditorKeys, PlainKeys, ::testing::ValuesIn(kPlainKeys),
                         [](const auto& info) {
                             std::string name;
                             for (char ch : std::string(info.param.key))
                                 name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
                             return name;
                         });

TEST_F(LineEditorTest, SpeedKeyAsksAndEscKeepsTheSpeed) {
    const EditorRun run = Run("key ctrl+F4\nkey Esc\nkey Enter\n", EditText("ab cd"));
    EXPECT_EQ(run.answer, "13 ab cd");
    ASSERT_FALSE(run.sounds.empty());
    EXPECT_EQ(run.sounds.front(), "_VELOC");
}

}  // namespace
}  // namespace editortest
