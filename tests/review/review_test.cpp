// Screen review run as the user meets it: a known screen, review entered from the cursor, a key
// script, and what was heard (recordings by character, beeps, clicks, synthetic speech), where
// the review position ended, and what reached the clipboard.
#include <string>
#include <vector>

#include "tests/review/review_fixture.h"

namespace reviewtest {
namespace {

const std::string kFullRow(80, 'x');

std::string Repeated(const std::string& sound, int times) {
    std::string text;
    for (int i = 0; i < times; ++i) text += " " + sound;
    return text;
}

struct KeyCase {
    const char* name;
    std::vector<std::string> screen;
    int column, row;     // where review begins
    std::string keys;    // key script; Esc is added
    std::string heard;   // between the beep on entering and the two on leaving
    const char* review;  // "review ROW COLUMN" when Esc was pressed
};

const KeyCase kKeyCases[] = {
    // Moves beyond the screen beep, and the correction beeps again.
    {"left_at_column_1", {"abc"}, 1, 1, "key Left", "beep beep", "review 1 1"},
    {"backspace_reads_the_cell_left", {"abc"}, 3, 1, "key Backspace", "'b'", "review 1 2"},
    {"right_at_column_81", {kFullRow}, 1, 1, "key End\nkey Right", "' ' beep", "review 1 80"},
    {"right_reads_the_cell", {"a;c"}, 2, 1, "key Right", "';'", "review 1 3"},
    {"up_from_row_1", {"abc"}, 2, 1, "key Up", "beep", "review 1 1"},
    {"down_from_row_25", {}, 4, 25, "key Down", "click beep", "review 25 1"},
    {"enter_below_the_screen", {}, 4, 25, "key Enter", "click beep", "review 25 1"},
    {"home_and_end", {"ab cd"}, 3, 1, "key End\nkey Home\nkey End", "", "review 1 6"},
    {"end_of_a_blank_row", {}, 9, 4, "key End", "", "review 4 1"},
    // Reading commands; a range that is empty beeps.
    {"il_at_column_1", {"abc"}, 1, 1, "text il", "beep", "review 1 1"},
    {"il_reads_left_of_the_position", {"#$ %&"}, 4, 1, "text IL", "'#' '$' click", "review 1 4"},
    {"fl_reads_from_the_position", {"#$ %&"}, 4, 1, "text fl", "'%' '&' click", "review 1 4"},
    // From blanks to the end of their field: nothing past the field is read.
    {"fc_on_blanks", {"ab  |cd"}, 3, 1, "text fc", "click", "review 1 3"},
    {"ll_counts_as_tl", {"#  ;"}, 9, 1, "text ll", "'#' ';' click", "review 1 9"},
    {"unknown_first_letter", {"abc"}, 1, 1, "text xt", "beep click beep", "review 1 1"},
    {"unknown_second_letter", {"abc"}, 1, 1, "text tx", "beep click beep", "review 1 1"},
    {"extended_second_key", {"abc"}, 1, 1, "text t\nkey F1", "beep click beep", "review 1 1"},
    {"key_without_command", {"abc"}, 1, 1, "text %", "beep click beep", "review 1 1"},
    // A byte alone in column 80 is a word, and the reading goes on with the next row; the rows
    // below are blank, each ended by a click, and the position ends after the last reading.
    {"byte_alone_in_column_80",
     {std::string(79, ' ') + "#", "$"},
     1,
     1,
     "text tt",
     "'#' click '$' click" + Repeated("click", 23),
     "review 25 1"},
    // Words: consonants only are spelled, others spoken; a symbol takes the word after it, a
    // symbol alone is spoken alone, and a run of one symbol is said three times.
    {"words_spelled_and_spoken",
     {"CPF casa (casa)"},
     1,
     1,
     "key Space",
     "'C' 'P' 'F' speech '(' speech ')' click",
     "review 1 1"},
    {"run_of_dashes", {std::string(20, '-')}, 1, 1, "key Space", "'-' '-' '-' click", "review 1 1"},
    {"f1_reads_the_next_word", {"  ;; ab"}, 1, 1, "key F1\nkey F1", "';' ';' speech", "review 1 8"},
    {"f1_at_the_row_end",
     {std::string(77, ' ') + "abc"},
     78,
     1,
     "key F1",
     "speech click",
     "review 1 81"},
    // Words, fields, letters.
    {"next_and_previous_word",
     {"ab  cd ef"},
     5,
     1,
     "key ctrl+Right\nkey ctrl+Right\nkey ctrl+Left\nkey ctrl+Left\nkey ctrl+Left",
     "click beep click click beep",
     "review 1 1"},
    {"previous_word_over_blanks", {"   ab"}, 3, 1, "key ctrl+Left", "beep", "review 1 1"},
    {"tab_past_the_field", {"Nome: Maria | Idade"}, 8, 1, "key Tab", "click", "review 1 14"},
    {"tab_on_a_separator", {"a|b"}, 2, 1, "key Tab", "click", "review 1 3"},
    {"tab_to_the_row_end", {"ab cd"}, 2, 1, "key Tab", "", "review 1 6"},
    {"ctrl_f1_reads_the_field", {"#$:%&|;"}, 4, 1, "key ctrl+F1", "'%' '&' click", "review 1 4"},
    {"first_letter",
     {"12 #", "", "  34 ab", "cd"},
     9,
     9,
     "key ctrl+PageUp",
     "speech click",
     "review 3 6"},
    {"last_letter",
     {"12 #", "", "  34 ab", "cd 5"},
     9,
     1,
     "key ctrl+PageDown",
     "'c' 'd' speech click",
     "review 4 2"},
    {"no_letter_on_the_screen",
     {"#", "$ 12"},
     2,
     2,
     "key ctrl+PageUp",
     "'$' speech click",
     "review 2 2"},
    // Row and column.
    {"f6_0512", {}, 1, 1, "key F6\ntext 0512", "speech '0' '5' '1' '2'", "review 5 12"},
    {"f6_3001", {}, 1, 1, "key F6\ntext 3001", "speech '3' '0' '0' '1' beep", "review 25 1"},
    {"f6_0000", {}, 7, 7, "key F6\ntext 0000", "speech '0' '0' '0' '0' beep beep", "review 1 1"},
    {"f6_not_a_digit", {}, 7, 7, "key F6\ntext 0x", "speech '0' beep beep", "review 7 7"},
    {"ctrl_k_says_the_position", {}, 7, 3, "key ctrl+k", "speech", "review 3 7"},
    // Search: a hit at or left of the position is skipped, one right of it or on a later row is
    // found; with none left, two beeps.
    {"search",
     {"abc xyz abc abc", "", "  abc"},
     9,
     1,
     "key F5\ntext abc\nkey Enter\nkey ctrl+F5\nkey ctrl+F5",
     "speech 'a' 'b' 'c' click click beep beep",
     "review 3 3"},
    {"search_backspace",
     {"abc xy"},
     1,
     1,
     "key F5\ntext xq\nkey Backspace\ntext y\nkey Enter",
     "speech 'x' 'q' prompt _DEL 'q' 'y' click",
     "review 1 5"},
    {"search_is_case_sensitive",
     {"ABC"},
     1,
     1,
     "key F5\ntext b\nkey Enter",
     "speech 'b' beep beep",
     "review 1 1"},
    // A text longer than a row could never be found: the key past 80 bytes is refused.
    {"search_text_holds_a_row",
     {"", std::string(80, 'a')},
     1,
     1,
     "key F5\ntext " + std::string(81, 'a') + "\nkey Enter",
     "speech" + Repeated("'a'", 80) + " beep click",
     "review 2 1"},
    {"search_nothing_typed", {"abc"}, 1, 1, "key ctrl+F5", "beep beep", "review 1 1"},
};

class ReviewKeysTest : public ReviewTest, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(ReviewKeysTest, HeardAndPosition) {
    const KeyCase& c = GetParam();
    ReviewSetup setup;
    setup.screen = c.screen;
    setup.column = c.column;
    setup.row = c.row;
    setup.keys = c.keys + "\nkey Esc\n";
    const ReviewRun run = Run(setup);
    EXPECT_EQ(Heard(run), c.heard) << stderr_;
    ASSERT_EQ(run.reports.size(), 1u) << stderr_;
    EXPECT_EQ(run.reports[0].substr(0, run.reports[0].find('|')), c.review);
}

INSTANTIATE_TEST_SUITE_P(Cases, ReviewKeysTest, ::testing::ValuesIn(kKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The field ends where the colour changes as well as at a separator.
TEST_F(ReviewTest, FieldEndsWhereTheColourChanges) {
    ReviewSetup setup;
    setup.screen = {"#$%&;#$%"};
    setup.colours = {"00011100"};
    setup.column = 5;
    setup.keys = "key ctrl+F1\nkey Tab\nkey Esc\n";
    const ReviewRun run = Run(setup);
    EXPECT_EQ(Heard(run), "'&' ';' '#' click click");
    ASSERT_EQ(run.reports.size(), 1u);
    EXPECT_EQ(run.reports[0], "review 1 8|cursor 5 1|screen same");
}

// The text typed before Esc in the question is searched by Ctrl+F5, in this review and the
// next one.
TEST_F(ReviewTest, SearchTextKeptAfterEscAndAcrossReviews) {
    ReviewSetup setup;
    setup.screen = {"abc xyz", "xyz"};
    setup.calls = 2;
    setup.keys =
        "key F5\ntext xyz\nkey Esc\nkey ctrl+F5\nkey Esc\nkey ctrl+F5\nkey ctrl+F5\nkey Esc\n";
    const ReviewRun run = Run(setup);
    EXPECT_EQ(run.status, 0) << stderr_;
    EXPECT_EQ(Joined(run.sounds),
              "beep speech 'x' 'y' 'z' click beep beep beep click click beep beep");
    ASSERT_EQ(run.reports.size(), 2u);
    EXPECT_EQ(run.reports[0], "review 1 5|cursor 1 1|screen same");
    EXPECT_EQ(run.reports[1], "review 2 1|cursor 1 1|screen same");
}

// Ctrl+C: every row as its 80 bytes, trailing blanks kept, each ended by CR LF.
TEST_F(ReviewTest, CopyGivesTwentyFiveRowsOfEightyBytes) {
    ReviewSetup setup;
    setup.screen = {"Ol\xE1 mundo", "", kFullRow};
    setup.screen.resize(25);
    setup.screen[24] = "fim   ";
    setup.keys = "key ctrl+c\nkey Esc\n";
    const ReviewRun run = Run(setup);
    EXPECT_EQ(Heard(run), "");
    std::string expected;
    for (std::string row : setup.screen) {
        row.resize(80, ' ');
        expected += row + "\r\n";
    }
    expected.replace(expected.find('\xE1'), 1, "\xC3\xA1");  // the dump is UTF-8
    EXPECT_EQ(run.clipboard, expected);
}

// Leaving review puts the console back as it was: the cursor where it stood, every cell with its
// byte and attribute, whatever review did in between (readings move the console cursor).
TEST_F(ReviewTest, ConsoleAsBeforeAfterEsc) {
    ReviewSetup setup;
    setup.screen = {"Entre com o nome: Maria", "", "CPF 123 | fim"};
    setup.colours = {"11111111111111111222222"};
    setup.column = 24;
    setup.row = 1;
    setup.keys =
        "text tt\nkey Up\nkey F1\nkey F1\nkey ctrl+PageDown\nkey F6\ntext 2580\nkey ctrl+c\n"
        "key F5\ntext fim\nkey Enter\ntext it\nkey Esc\n";
    const ReviewRun run = Run(setup);
    EXPECT_EQ(run.status, 0) << stderr_;
    ASSERT_EQ(run.reports.size(), 1u);
    EXPECT_EQ(run.reports[0].substr(run.reports[0].find('|')), "|cursor 24 1|screen same");
}

// A reading stops between words when a key is pressed; the key is then the next command.
TEST_F(ReviewTest, KeyInterruptsAReading) {
    ReviewSetup setup;
    for (int row = 0; row < 25; ++row) setup.screen.push_back("casa bonita janela amarela");
    setup.keys = "text tt\nwait 6000\nkey ctrl+k\nkey Esc\n";
    const ReviewRun run = Run(setup);
    EXPECT_EQ(run.status, 0) << stderr_;
    ASSERT_EQ(run.reports.size(), 1u);
    // The reading ends on the row it was on, after its last byte; the rows below were not read.
    const std::string& report = run.reports[0];
    int row = 0, column = 0;
    ASSERT_EQ(std::sscanf(report.c_str(), "review %d %d", &row, &column), 2) << report;
    EXPECT_GT(row, 1);
    EXPECT_LT(row, 25);
    EXPECT_EQ(column, 27);
}

// Through the line editor, as the user meets it: Ctrl+Alt+F9 (or Ctrl+Shift+F9) in the middle of a
// line with a marked span, a review that reads, moves and searches all over the screen, then Esc.
// The editor goes on with its line, cursor and mark as the key left them: a key the editor ignores
// in place of the review gives the same answer and the same screen. The editor itself drops the
// mark for a key without Shift; with Shift held the mark is kept through the review.
TEST_F(ReviewTest, EditorLineCursorAndMarkUnchanged) {
    const std::string before =
        "text abcdef\nkey Home\nkey Right\nkey shift+Right\nkey shift+Right\n";
    const std::string review =
        "text tt\nkey Up\nkey ctrl+PageUp\nkey F1\nkey F6\ntext 2001\nkey F5\ntext cd\n"
        "key Enter\nkey End\nkey Right\nkey Esc\n";
    const std::string after = "key shift+Delete\ntext x\nkey Enter\n";
    struct Case {
        const char* entry;    // the key that enters review
        const char* instead;  // a key the editor does nothing with, in a run without review
        const char* answer;
    };
    const Case cases[] = {
        {"key ctrl+alt+F9\n", "key ctrl+alt+1\n", "abcxef\n"},
        {"key ctrl+alt+shift+F9\n", "", "axdef\n"},
        // The key desktops leave alone: Shift held, the mark is kept as with Alt and Shift.
        {"key ctrl+shift+F9\n", "", "axdef\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        const EditorRun plain = RunReadline(before + c.instead + after);
        const EditorRun reviewed = RunReadline(before + c.entry + review + after);
        EXPECT_EQ(plain.status, 0);
        EXPECT_EQ(reviewed.status, 0) << stderr_;
        EXPECT_EQ(plain.answer, c.answer);
        EXPECT_EQ(reviewed.answer, plain.answer);
        EXPECT_EQ(reviewed.screen, plain.screen);
        // The review was heard: its beeps and readings come on top of the editor's sounds.
        EXPECT_GT(reviewed.sounds.size(), plain.sounds.size() + 8);
    }
}

}  // namespace
}  // namespace reviewtest
