// The editor's keys as the user types them: what line comes back, with which key, and what the
// clipboard holds afterwards.
#include "editor_fixture.h"

namespace editortest {
namespace {

// One editing run: the key script written to keys.txt, the command-line arguments, and the answer
// expected on the first line of standard output.
struct LineCase {
    // Becomes the test's parameter name through the instantiation lambda below, so it must be
    // unique and made only of letters, digits and underscores.
    const char* name;
    const char* script;
    const char* answer;  // what kelmar-readline writes: the line (and the key, when editing a text)
    // Left empty, the editor starts on an empty line and the answer is the bare line; with
    // EditText the answer is prefixed by the ending key's code, which is 13 for every Enter-ended
    // case here.
    std::vector<std::string> arguments = {};
};

// Found by gtest through argument-dependent lookup, so a failing case is shown by its name instead
// of a byte dump of the struct.
void PrintTo(const LineCase& c, std::ostream* out) {
    *out << c.name;
}

// Room limits are traced in the EditText cases: "abcdef" with room 3 comes back as "abc", and
// typing x at Home in the full 5-character "abcde" pushes the e out, giving "xabcd".
const LineCase kAnswers[] = {
    {"enter_returns_the_text", "text abc\nkey Enter\n", "abc"},
    {"escape_returns_nothing", "text abc\nkey Esc\n", ""},
    {"leading_blanks_stay_trailing_go", "text   ab  \nkey Enter\n", "  ab"},
    {"backspace_deletes_before_the_cursor", "text abc\nkey Left\nkey Backspace\nkey Enter\n", "ac"},
    {"backspace_at_the_start_changes_nothing", "text ab\nkey Home\nkey Backspace\nkey Enter\n",
     "ab"},
    {"home_then_typing_inserts", "text abc\nkey Home\ntext x\nkey End\ntext y\nkey Enter\n",
     "xabcy"},
    {"end_after_trailing_blanks_moves_back", "text ab   \nkey Home\nkey End\ntext c\nkey Enter\n",
     "abc"},
    {"delete_takes_the_character_under_the_cursor", "text abc\nkey Home\nkey Delete\nkey Enter\n",
     "bc"},
    {"ctrl_y_erases_the_line", "text abc\nkey ctrl+y\ntext d\nkey Enter\n", "d"},
    {"ctrl_d_erases_to_the_end", "text abcd\nkey Home\nkey Right\nkey ctrl+d\nkey Enter\n", "a"},
    {"ctrl_s_erases_to_the_start",
     "text abcd\nkey Home\nkey Right\nkey Right\nkey ctrl+s\nkey End\ntext e\nkey Enter\n", "cde"},
    {"ctrl_backspace_deletes_the_word_and_its_blanks",
     "text um dois tres\nkey Home\nkey ctrl+Right\nkey Right\nkey ctrl+Backspace\nkey Enter\n",
     "um tres"},
    {"ctrl_backspace_between_words_deletes_only_blanks",
     "text ab   cd\nkey Home\nkey Right\nkey Right\nkey Right\nkey ctrl+Backspace\n"
     "key Enter\n",
     "ab cd"},
    {"ctrl_right_then_typing", "text um dois\nkey Home\nkey ctrl+Right\ntext x\nkey Enter\n",
     "um xdois"},
    {"ctrl_left_from_the_end", "text um dois\nkey ctrl+Left\ntext x\nkey Enter\n", "um xdois"},
    {"ctrl_right_over_digits_stops_at_the_symbol",
     "text 123.45\nkey Home\nkey ctrl+Right\ntext x\nkey Enter\n", "123x.45"},
    {"ctrl_right_from_a_letter_stops_at_the_symbol_then_passes_it",
     "text a.b c\nkey Home\nkey ctrl+Right\ntext x\nkey ctrl+Right\ntext y\nkey Enter\n",
     "ax.b yc"},
    {"accented_letters_belong_to_the_word",
     "text ação é\nkey Home\nkey ctrl+Right\ntext x\nkey Enter\n", "ação xé"},
    {"ctrl_left_takes_a_number_whole", "text ab 123\nkey ctrl+Left\ntext x\nkey Enter\n",
     "ab x123"},
    {"shift_delete_takes_the_marked_span",
     "text abcdef\nkey Home\nkey Right\nkey shift+Right\nkey shift+Right\nkey shift+Right\n"
     "key shift+Delete\ntext x\nkey Enter\n",
     "axef"},
    {"delete_without_shift_drops_the_mark_first",
     "text abcdef\nkey Home\nkey Right\nkey shift+Right\nkey shift+Right\nkey shift+Right\n"
     "key Delete\nkey Enter\n",
     "abcdf"},
    {"paste_goes_in_at_the_cursor",
     "clipboard colar\rsegunda\ntext ab\nkey Home\nkey Right\nkey ctrl+v\nkey Enter\n", "acolarb"},
    {"paste_replaces_the_marked_span",
     "clipboard XY\ntext abcd\nkey Home\nkey Right\nkey shift+Right\nkey shift+Right\n"
     "key ctrl+v\nkey Enter\n",
     "aXYd"},
    {"shift_insert_pastes_and_typing_goes_before_it",
     "clipboard XY\ntext ab\nkey Home\nkey shift+Insert\ntext c\nkey Enter\n", "cXYab"},
    {"empty_clipboard_pastes_nothing", "text ab\nkey ctrl+v\nkey Enter\n", "ab"},
    {"control_codes_without_action_type_nothing", "text ab\nkey ctrl+b\nkey Enter\n", "ab"},
    {"ctrl_alt_digits_do_nothing", "text ab\nkey ctrl+alt+1\nkey Enter\n", "ab"},
    {"ctrl_alt_f9_reviews_the_screen_and_goes_on",
     "text ab\nkey ctrl+alt+F9\nkey Esc\ntext c\nkey Enter\n", "abc"},
    // Ctrl+Alt+Q gives no character on this layout: the next key is not taken in its place.
    {"ctrl_alt_q_without_a_character_does_nothing",
     "text ab\nkey ctrl+alt+q\nkey Left\ntext x\nkey Enter\n", "axb"},
    // Editing a given text.
    {"first_printable_key_types_over_the_text", "text n\nkey Enter\n", "13 n",
     EditText("velho", 20)},
    {"first_key_that_moves_keeps_the_text", "key Right\ntext x\nkey Enter\n", "13 vxelho",
     EditText("velho", 20)},
    {"ctrl_u_brings_back_the_text", "text novo\nkey ctrl+u\nkey Enter\n", "13 velho",
     EditText("velho", 20)},
    {"text_longer_than_the_room_is_cut", "key Enter\n", "13 abc", EditText("abcdef", 3)},
    {"insert_into_a_full_line_loses_the_last", "key Home\ntext x\nkey Enter\n", "13 xabcd",
     EditText("abcde", 5)},
    {"delete_beyond_a_full_line_keeps_it", "key End\nkey Delete\nkey Home\nkey Delete\nkey Enter\n",
     "13 b", EditText("ab", 2)},
    {"paste_on_the_first_key_replaces_the_text", "clipboard novo\nkey ctrl+v\nkey Enter\n",
     "13 novo", EditText("velho", 20)},
};

class LineEditorAnswerTest : public LineEditorTest,
                             public ::testing::WithParamInterface<LineCase> {};

// Every case expects exit status 0, Esc included; an empty answer, not a failing status, is what
// marks a cancelled edit.
TEST_P(LineEditorAnswerTest, LineComesBack) {
    const LineCase& c = GetParam();
    const EditorRun run = Run(c.script, c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.answer, c.answer);
}

// Cases are named by their own name field, which is why those names must be distinct identifiers.
INSTANTIATE_TEST_SUITE_P(Keys, LineEditorAnswerTest, ::testing::ValuesIn(kAnswers),
                         [](const auto& info) { return std::string(info.param.name); });

// A key that ends editing, paired with the code the editor prints before the line, such as 72 for
// Up.
struct EndingCase {
    const char* key;
    int code;
};

// Keys the editor has no use for end editing with the line typed so far.
TEST_F(LineEditorTest, UnusedKeysEndEditingAndAreReturned) {
    const EndingCase cases[] = {{"Up", 72},     {"Down", 80},       {"Tab", 9}, {"ctrl+F9", 102},
                                {"PageUp", 73}, {"ctrl+Enter", 10}, {"F2", 60}, {"ctrl+Home", 119}};
    for (const EndingCase& c : cases) {
        // An empty given text still switches the answer to the "CODE line" form, so typing ab and
        // pressing Up must give "72 ab"; no Enter is scripted because the key itself ends the run.
        const EditorRun run = Run(std::string("text ab\nkey ") + c.key + "\n", EditText("", 20));
        // All cases share one folder; Run deletes the previous outputs first, and the streamed key
        // name tells which case failed.
        EXPECT_EQ(run.status, 0) << c.key;
        EXPECT_EQ(run.answer, std::to_string(c.code) + " ab") << c.key;
    }
}

// A room of 5000 is held to 2048, so only the first 2048 of the 3000 given characters come back.
TEST_F(LineEditorTest, RoomAbove2048CountsAs2048) {
    const std::string given(3000, 'a');
    const EditorRun run = Run("key End\nkey Right\nkey Enter\n", EditText(given, 5000));
    EXPECT_EQ(run.answer, "13 " + given.substr(0, 2048));
    // End reaches the end of the kept text, and Right past it is expected to give the only sound
    // of the run, a beep.
    EXPECT_EQ(run.sounds, std::vector<std::string>{"beep"});
}

// With no arguments the line holds 255 characters, so after 255 typed a's the b is refused.
TEST_F(LineEditorTest, The256thCharacterBeepsAndIsNotTyped) {
    const std::string typed(255, 'a');
    const EditorRun run = Run("text " + typed +
                              "\ntext b\nkey Left\nkey Right\nkey Right\n"
                              "key Enter\n");
    EXPECT_EQ(run.answer, typed);
    // Guards the iterator arithmetic below, since end() minus 5 on a shorter list would be
    // undefined.
    ASSERT_GE(run.sounds.size(), 5u);
    // The last a, the b refused, Left and Right over the last a, Right beyond the end.
    const std::vector<std::string> tail(run.sounds.end() - 5, run.sounds.end());
    // The final a is heard when typed and again on Left and Right; each failed step beeps.
    EXPECT_EQ(tail, (std::vector<std::string>{"_97", "beep", "_97", "_97", "beep"}));
}

// The expected clipboard is a std::string because whole-line copies end in "\r\n" while copies of
// a marked span carry no line end.
struct ClipboardCase {
    const char* name;
    const char* script;
    std::string clipboard;
};

void PrintTo(const ClipboardCase& c, std::ostream* out) {
    *out << c.name;
}

// In the first case the script after "text " types " abc  "; trailing blanks are dropped and the
// leading blank kept, so the copy is " abc\r\n".
const ClipboardCase kClipboards[] = {
    {"ctrl_c_without_a_mark_copies_the_line", "text  abc  \nkey ctrl+c\nkey Enter\n", " abc\r\n"},
    {"ctrl_c_copies_the_marked_span",
     "text abcdef\nkey Home\nkey Right\nkey shift+Right\nkey shift+Right\nkey shift+Right\n"
     "key ctrl+c\nkey Enter\n",
     "bcd"},
    {"mark_made_leftwards_is_put_in_order",
     "text abcdef\nkey shift+Left\nkey shift+Left\nkey ctrl+Insert\nkey Enter\n", "ef"},
    {"a_plain_key_drops_the_mark",
     "text abcdef\nkey shift+Left\nkey shift+Left\nkey Left\nkey ctrl+Insert\nkey Enter\n",
     "abcdef\r\n"},
    {"empty_mark_copies_nothing",
     "clipboard XY\ntext ab\nkey Home\nkey shift+Insert\nkey ctrl+c\nkey Enter\n", ""},
};

class LineEditorClipboardTest : public LineEditorTest,
                                public ::testing::WithParamInterface<ClipboardCase> {};

// The clipboard is compared byte for byte with clip.txt as read, with no trimming of line ends.
TEST_P(LineEditorClipboardTest, Holds) {
    const EditorRun run = Run(GetParam().script);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.clipboard, GetParam().clipboard);
}

// The prefix Keys is shared with the answer suite; the different fixture classes keep the full
// test names apart.
INSTANTIATE_TEST_SUITE_P(Keys, LineEditorClipboardTest, ::testing::ValuesIn(kClipboards),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editortest
