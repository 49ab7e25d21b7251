// What the user hears from the editor's keys: echoes, moves, deletions, beeps and clicks, word
// by word reading, and the function keys, as the audio log of the real program shows them.
#include <chrono>
#include <thread>

#include "editor_fixture.h"

namespace editortest {
namespace {

using Sounds = std::vector<std::string>;

// One key script, the sounds expected in the audio log in order, and the arguments passed to Run.
struct HeardCase {
    const char* name;
    const char* script;  // Enter is added at the end
    Sounds sounds;
    // Left empty, the case runs the editor with Run's defaults, on an empty field.
    std::vector<std::string> arguments = {};
};

void PrintTo(const HeardCase& c, std::ostream* out) {
    *out << c.name;
}

// A sound "_N" is the character whose code is N: in shift_delete, Right says a (97), the three
// shift+Right say b, c and d (98 to 100), and shift+Delete says _DEL once and then the three
// characters it removed.
const HeardCase kHeard[] = {
    {"typing_echoes_each_character", "text aB", {"_97", "_66"}},
    {"backspace_at_the_start_beeps", "key Backspace", {"beep"}},
    {"left_at_the_start_beeps", "text a\nkey Home\nkey Left", {"_97", "beep"}},
    {"right_beyond_the_last_position_beeps", "key End\nkey Right", {"beep"}, EditText("ab", 2)},
    {"delete_beyond_the_last_position_beeps", "key End\nkey Delete", {"beep"}, EditText("ab", 2)},
    {"left_and_right_say_the_character_passed",
     "key Right\nkey Right\nkey Left",
     {"_97", "_98", "_98"},
     EditText("ab")},
    {"alt_right_says_the_letter_by_its_word",
     "key alt+Right\nkey alt+Right",
     {"_FON97", "_49"},
     EditText("a1")},
    {"backspace_says_the_deletion_and_the_character",
     "text ab\nkey Backspace",
     {"_97", "_98", "_DEL", "_98"}},
    {"delete_says_the_deletion_and_the_character", "key Delete", {"_DEL", "_97"}, EditText("ab")},
    {"shift_delete_says_one_deletion_and_each_character",
     "key Right\nkey shift+Right\nkey shift+Right\nkey shift+Right\nkey shift+Delete",
     {"_97", "_98", "_99", "_100", "_DEL", "_98", "_99", "_100"},
     EditText("abcdef")},
    {"ctrl_right_clicks_and_beeps_after_the_last_word",
     "key ctrl+Right\nkey ctrl+Right",
     {"click", "beep"},
     EditText("um dois")},
    {"ctrl_left_clicks_inside_the_first_word_and_beeps_at_the_start",
     "key Right\nkey Right\nkey ctrl+Left\nkey ctrl+Left",
     {"_117", "_109", "click", "beep"},
     EditText("um dois")},
    {"f1_reads_word_by_word_spelling_abbreviations",
     "key F1\nkey F1\nkey F1\nkey F1",
     {"speech", "_67", "_80", "_70", "speech", "beep"},
     EditText("o CPF de")},
    {"f1_says_a_number_and_a_symbol",
     "key F1\nkey F1",
     {"_MENOS", "speech", "_43"},
     EditText("-12 +")},
    {"ctrl_f1_says_the_whole_line", "key ctrl+F1", {"speech"}, EditText("um dois")},
    {"ctrl_k_says_the_cursor_position", "key End\nkey ctrl+k", {"speech"}, EditText("ab")},
    {"f4_turns_the_echo_off_and_on",
     "key F4\ntext a\nkey F4\ntext b",
     {"_FALDLG", "_FALACI", "_98"}},
    {"erasing_keys_say_what_they_erased",
     "key End\nkey ctrl+s\nkey ctrl+d\nkey ctrl+y",
     {"_APICPO", "_APFCPO", "_CPOAPA"},
     EditText("ab")},
    {"ctrl_u_beeps_three_times", "key ctrl+u", {"beep", "beep", "beep"}},
    {"ctrl_backslash_dials_the_digits", "key ctrl+\\", {"dtmf_1", "dtmf_2"}, EditText("1a2")},
    {"first_typed_key_over_a_text_clicks_twice",
     "text n",
     {"click", "click", "_110"},
     EditText("velho")},
    {"first_key_over_blanks_does_not_click", "text n", {"_110"}, EditText("   ")},
    {"first_control_key_over_a_text_clicks_and_keeps_it",
     "key ctrl+b\nkey End",
     {"click", "click"},
     EditText("velho")},
    {"paste_on_the_first_key_clicks_twice",
     "clipboard x\nkey ctrl+v",
     {"click", "click"},
     EditText("velho")},
    {"ctrl_backspace_says_one_deletion_then_each_character",
     "key ctrl+Right\nkey ctrl+Backspace",
     {"click", "click", "click", "_DEL", "_100", "_101", "_32"},
     EditText("um de x")},
    {"empty_word_under_f12_beeps", "key End\nkey Right\nkey F12", {"_32", "beep"}, EditText("a (")},
};

class LineEditorHeardTest : public LineEditorTest,
                            public ::testing::WithParamInterface<HeardCase> {};

// Enter is appended after a newline, so a script's last line needs none and the editor ends by
// itself with status 0.
TEST_P(LineEditorHeardTest, Sounds) {
    const HeardCase& c = GetParam();
    const EditorRun run = Run(std::string(c.script) + "\nkey Enter\n", c.arguments);
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(run.sounds, c.sounds);
}

INSTANTIATE_TEST_SUITE_P(Keys, LineEditorHeardTest, ::testing::ValuesIn(kHeard),
                         [](const auto& info) { return std::string(info.param.name); });

// In real time a key typed while a character is still being echoed cuts it off.
TEST_F(LineEditorTest, KeyCutsTheEchoOfThePreviousOne) {
    // With KELMAR_REALTIME=1 the echo of a plays while the wait runs, so the next key cuts it and
    // the log shows a reset after each echo.
    const EditorRun run =
        Run("text a\nwait 40\ntext b\nwait 40\nkey Enter\n", {}, "KELMAR_REALTIME=1 ");
    EXPECT_EQ(run.answer, "ab");
    EXPECT_EQ(run.sounds, (Sounds{"_97", "reset", "_98", "reset"}));
}

// The time and date change from run to run, so only their order is checked: a word for hours must
// come before any weekday name.
TEST_F(LineEditorTest, F8SaysTheTimeAndCtrlF8TheDate) {
    const EditorRun run = Run("key F8\nkey ctrl+F8\nkey Enter\n");
    const Sounds& s = run.sounds;
    auto hours = std::find_if(s.begin(), s.end(),
                              [](const std::string& x) { return x == "_hora" || x == "_horas"; });
    static const Sounds kWeekdays{"_Domingo", "_Segunda", "_Terca", "_Quarta",
                                  "_Quinta",  "_Sexta",   "_Sabado"};
    auto weekday = std::find_first_of(s.begin(), s.end(), kWeekdays.begin(), kWeekdays.end());
    ASSERT_NE(hours, s.end());
    ASSERT_NE(weekday, s.end());
    EXPECT_LT(hours, weekday);
}

// The word after "open " in each line that starts with it; with no further blank, find gives npos
// and substr takes the rest, so "open 11025" gives "11025".
std::vector<std::string> OpenRates(const std::vector<std::string>& log) {
    std::vector<std::string> rates;
    for (const std::string& line : log)
        if (line.rfind("open ", 0) == 0) rates.push_back(line.substr(5, line.find(' ', 5) - 5));
    return rates;
}

// Level 2 of this configuration plays fast, so the rate the device opens at tells the level. The
// level chosen is kept in the configuration (here the folder KELMAR_WINDIR names) for the next
// start; Esc keeps the level as it was.
TEST_F(LineEditorTest, CtrlF4ChangesTheSpeedUnlessEscIsTyped) {
    WriteIni("", {{"RAPIDINHO2=N", "RAPIDINHO2=S"}});
    // ctrl+F4 says _VELOC, typing 2 picks level 2 (said as _50, the code of '2'), and a is then
    // echoed; the device opens twice at 11025 before the level changes and once at 16537 after.
    const EditorRun changed = Run("key ctrl+F4\ntext 2\ntext a\nkey Enter\n");
    EXPECT_EQ(changed.sounds, (Sounds{"_VELOC", "_50", "_97"}));
    EXPECT_EQ(OpenRates(changed.log), (std::vector<std::string>{"11025", "11025", "16537"}));

    // No configuration is written before this run, so the faster rate can come only from the level
    // the previous run kept.
    const EditorRun next = Run("text a\nkey Enter\n");
    EXPECT_EQ(OpenRates(next.log), (std::vector<std::string>{"16537"})) << "level 2 kept";

    // The configuration is written again so the Esc run starts from the same level as the first.
    WriteIni("", {{"RAPIDINHO2=N", "RAPIDINHO2=S"}});
    // Esc leaves the speed prompt without touching the field: the answer is still the typed a and
    // the rate stays at 11025.
    const EditorRun kept = Run("key ctrl+F4\nkey Esc\ntext a\nkey Enter\n");
    EXPECT_EQ(kept.answer, "a");
    EXPECT_EQ(kept.sounds, (Sounds{"_VELOC", "_97"}));
    EXPECT_EQ(OpenRates(kept.log), (std::vector<std::string>{"11025", "11025"}));
}

// F12 hands the word at the cursor, without its leading marks, to the configured browser.
TEST_F(LineEditorTest, F12OpensTheWordAtTheCursor) {
    const fs::path browser = folder_ / "browser.sh";
    const fs::path opened = folder_ / "opened.txt";
    // The script writes its arguments to a .part file and then renames it, so the test never reads
    // a half-written file.
    std::ofstream(browser) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << opened.string()
                           << ".part' && mv '" << opened.string() << ".part' '" << opened.string()
                           << "'\n";
    // Without the owner's execute bit the script could not be started as the browser.
    fs::permissions(browser, fs::perms::owner_all);
    WriteIni("PROG.HTM=" + browser.string() + "\n", {});
    const EditorRun run = Run("key ctrl+Right\nkey ctrl+Right\nkey Right\nkey F12\nkey Enter\n",
                              EditText("veja (www.casa.br/a) hoje", 60));
    EXPECT_EQ(run.status, 0);
    // The browser runs apart from the editor, so the file may appear after the run has returned;
    // the test polls every 10 ms and gives up after three minutes.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (!fs::exists(opened) && std::chrono::steady_clock::now() < giveUp)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    // The opening mark before the word is dropped and the closing one kept.
    EXPECT_EQ(ReadFile(opened), "www.casa.br/a)\n");
}

}  // namespace
}  // namespace editortest
