// The editor's field on the screen: the shown part scrolling with the cursor, what the ending
// leaves, Esc blanking only the field, and the marked span on background colour 8.
#include <unistd.h>

#include <cstdio>

#include "crt/crt.h"
#include "editor_fixture.h"
#include "platform/os/process.h"
#include "programs/units.h"
#include "speech/line_editor.h"
#include "speech/startup.h"

namespace editortest {
namespace {

std::string Digits(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += char('0' + i % 10);
    return text;
}

std::string Repeat(const std::string& line, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += line;
    return text;
}

struct FieldCase {
    const char* name;
    std::string script;  // the script runs out while the editor waits, unless it ends
    std::string row;     // row 5 from column 30
    std::string cursor;
};

void PrintTo(const FieldCase& c, std::ostream* out) {
    *out << c.name;
}

// A field at column 30 shows 49 positions; the cursor may sit in the cell after them.
const FieldCase kFields[] = {
    {"typing_past_the_width_scrolls", "text " + Digits(60) + "\n", Digits(60).substr(11),
     "cursor 79 5"},
    {"home_shows_the_start_again", "text " + Digits(60) + "\nkey Home\n", Digits(60).substr(0, 49),
     "cursor 30 5"},
    {"left_past_the_first_shown_scrolls_back",
     "text " + Digits(60) + "\n" + Repeat("key Left\n", 50), Digits(60).substr(10, 49),
     "cursor 30 5"},
    {"ending_shows_the_start", "text " + Digits(60) + "\nkey Enter\n", Digits(60).substr(0, 49),
     "cursor 1 7"},
    {"deleting_rewrites_the_shown_part", "text " + Digits(60) + "\nkey Home\nkey Delete\n",
     Digits(60).substr(1, 49), "cursor 30 5"},
};

class LineEditorFieldTest : public LineEditorTest,
                            public ::testing::WithParamInterface<FieldCase> {};

TEST_P(LineEditorFieldTest, Shows) {
    const EditorRun run =
        Run(GetParam().script, {"--text", "", "--column", "30", "--row", "5", "--length", "255"});
    ASSERT_EQ(run.rows.size(), 25u);
    EXPECT_EQ(run.rows[4].substr(std::min<std::size_t>(29, run.rows[4].size())), GetParam().row);
    EXPECT_EQ(run.rows[4].substr(0, 29), std::string(29, ' ').substr(0, run.rows[4].size()));
    EXPECT_EQ(run.cursor, GetParam().cursor);
}

INSTANTIATE_TEST_SUITE_P(Field, LineEditorFieldTest, ::testing::ValuesIn(kFields),
                         [](const auto& info) { return std::string(info.param.name); });

// Esc blanks the shown text only, however long the text was, and the line still ends.
TEST_F(LineEditorTest, EscBlanksOnlyTheFieldAndEndsTheLine) {
    const std::string prompt = "Nome do arquivo de entrada: ";  // the field starts at column 29
    for (int typed : {3, 60}) {
        const EditorRun run = Run("text " + Digits(typed) + "\nkey Esc\n", {"--prompt", prompt});
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.answer, "");
        ASSERT_EQ(run.rows.size(), 25u);
        EXPECT_EQ(run.rows[0], "Nome do arquivo de entrada:");
        EXPECT_EQ(run.rows[1], "");
        EXPECT_EQ(run.cursor, "cursor 1 3") << typed;  // kelmar-readline's own line end follows
    }
}

TEST_F(LineEditorTest, AnswerStaysOnTheScreenAfterThePrompt) {
    const EditorRun run = Run("text ab\nkey Enter\n", {"--prompt", "Nome: "});
    ASSERT_EQ(run.rows.size(), 25u);
    EXPECT_EQ(run.rows[0], "Nome: ab");
    EXPECT_EQ(run.rows[1], "ab");
    EXPECT_EQ(run.cursor, "cursor 1 3");
}

// ---- the marked span, seen in a child process whose key script runs out while it edits ----

const char* gAttributeFile = nullptr;

// Row 3's attributes as two hex digits a cell, written as the child ends.
void WriteRowAttributes(int) {
    std::FILE* out = std::fopen(gAttributeFile, "w");
    if (!out) return;
    for (int column = 1; column <= 80; ++column) std::fprintf(out, "%02X", ScreenAttrAt(column, 3));
    std::fclose(out);
}

struct MarkCase {
    const char* name;
    const char* script;
    int column;               // where the field starts on row 3
    const char* text;         // edited with room for 40
    std::vector<int> marked;  // screen columns on colour 8
};

void PrintTo(const MarkCase& c, std::ostream* out) {
    *out << c.name;
}

const MarkCase kMarks[] = {
    {"shift_right_marks_rightwards",
     "key Right\nkey shift+Right\nkey shift+Right\n",
     1,
     "abcdef",
     {2, 3}},
    {"shift_left_marks_leftwards",
     "key End\nkey shift+Left\nkey shift+Left\n",
     1,
     "abcdef",
     {5, 6}},
    {"a_plain_move_drops_the_mark",
     "key shift+Right\nkey shift+Right\nkey Right\n",
     1,
     "abcdef",
     {}},
    {"pasted_text_is_marked", "clipboard XYZ\nkey End\nkey ctrl+v\n", 1, "ab", {3, 4, 5}},
    {"only_the_shown_part_of_a_scrolled_mark",
     "key End\nkey shift+Left\nkey shift+Left\n",
     60,
     "0123456789012345678901234567890",
     {77, 78}},
};

class LineEditorMarkTest : public LineEditorTest, public ::testing::WithParamInterface<MarkCase> {};

TEST_P(LineEditorMarkTest, OnColour8) {
    const MarkCase& c = GetParam();
    const fs::path keys = folder_ / "keys.txt";
    const fs::path attributes = folder_ / "attributes.txt";
    std::ofstream(keys) << c.script;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::setenv("KELMAR_WINDIR", ShareFolder().c_str(), 1);
        ::setenv("KELMAR_KEYS", keys.c_str(), 1);
        gAttributeFile = attributes.c_str();
        StartUnits();
        ClearScreen();
        StartSpeech(0, "");
        plat::AddExitHook(WriteRowAttributes);
        std::string text = c.text;
        EditSpokenLine(text, c.column, 3, 40);
        ::_exit(0);  // the script ends editing only by running out
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 3);
    const std::string hex = ReadFile(attributes);
    ASSERT_EQ(hex.size(), 160u);
    const std::string plain = hex.substr(0, 2);
    const std::string marked = std::string("8") + plain[1];
    std::vector<int> seen;
    for (int column = 1; column <= 80; ++column) {
        const std::string cell = hex.substr(static_cast<std::size_t>(column - 1) * 2, 2);
        if (cell == marked) {
            seen.push_back(column);
        } else {
            EXPECT_EQ(cell, plain) << "column " << column;
        }
    }
    EXPECT_EQ(seen, c.marked);
}

INSTANTIATE_TEST_SUITE_P(Marks, LineEditorMarkTest, ::testing::ValuesIn(kMarks),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace editortest
