// The key script reaches the program as a keyboard would: key, system key, character and close
// messages, in order, with the modifier state of each, and only when the program pumps.
#include "platform/headless/key_script.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/os/clock.h"
#include "platform/window/window.h"
#include "window_fixture.h"

namespace {

struct ScriptCase {
    const char* name;
    const char* script;
    const char* trace;
};

const ScriptCase kScriptCases[] = {
    {"ctrl_alt_letter_types_nothing", "key ctrl+alt+a", "down 65 CA, up 65 CA"},
    {"alt_cursor_key_is_a_system_key", "key alt+Left", "sysdown 37 A, sysup 37 A"},
    {"text_with_accented_capital", "text a\xC3\x81",
     "down 65, char 97, up 65, down 231 S, char 193 S, up 231 S"},
    {"shift_insert", "key shift+Insert", "down 45 S, up 45 S"},
    {"ctrl_break_is_cancel", "key ctrl+Break", "down 3 C, up 3 C"},
    {"break_alone_is_pause", "key Break", "down 19, up 19"},
    {"alt_letter_gives_system_character", "key alt+a", "sysdown 65 A, syschar 97 A, sysup 65 A"},
    {"f10_alone_is_a_system_key", "key F10", "sysdown 121, sysup 121"},
    {"ctrl_f10_is_not", "key ctrl+F10", "down 121 C, up 121 C"},
    {"ctrl_letter_control_code", "key ctrl+c", "down 67 C, char 3 C, up 67 C"},
    {"ctrl_enter_line_feed", "key ctrl+Enter", "down 13 C, char 10 C, up 13 C"},
    {"letter_names_ignore_case", "key CTRL+ALT+A", "down 65 CA, up 65 CA"},
    {"punctuation_takes_its_shift", "key ?", "down 191 S, char 63 S, up 191 S"},
    {"plus_key_after_separator", "key ctrl++", "down 187 CS, up 187 CS"},
    {"held_ctrl_applies_to_text", "down ctrl\ntext a\nup ctrl",
     "down 17 C, down 65 C, char 1 C, up 65 C, up 17"},
    {"held_alt_makes_system_keys", "down alt\ndown f\nup f\nup alt",
     "sysdown 18 A, sysdown 70 A, syschar 102 A, sysup 70 A, up 18"},
    {"chord_keys_down_and_up_alone", "down F\ndown D\nup F\nup D",
     "down 70, char 102, down 68, char 100, up 70, up 68"},
    {"comments_and_blank_lines", "# a comment\n\n   \n  key Esc\r\n", "down 27, char 27, up 27"},
    {"text_keeps_its_blanks", "text  x", "down 32, char 32, up 32, down 88, char 120, up 88"},
    {"close_request", "close", "close"},
};

class ScriptCaseTest : public WindowFixture, public ::testing::WithParamInterface<ScriptCase> {};

TEST_P(ScriptCaseTest, MessagesInOrder) {
    const ScriptCase& c = GetParam();
    plat::SetWindowProc(window_,
                        [](plat::WindowHandle w, std::uint32_t id, plat::WParam wp,
                           plat::LParam lp) -> plat::LResult {
                            // Keep the window when the script closes it, to see the request itself.
                            if (id == plat::kMsgClose) {
                                SeenMessages().push_back({w, id, wp, lp, false, false, false});
                                return 0;
                            }
                            return RecordingProc(w, id, wp, lp);
                        });
    PumpScript(c.script);
    EXPECT_EQ(KeyTrace(), c.trace);
}

INSTANTIATE_TEST_SUITE_P(Cases, ScriptCaseTest, ::testing::ValuesIn(kScriptCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct BadLineCase {
    const char* name;
    const char* script;
    std::size_t steps;  // what is left after the bad parts
};

const BadLineCase kBadLines[] = {
    {"key_without_name", "key", 0},
    {"unknown_modifier", "key hyper+a", 0},
    {"function_key_past_twelve", "key F13", 0},
    {"unknown_key_name", "key Foo", 0},
    {"wait_without_number", "wait", 0},
    {"wait_not_a_number", "wait 12x", 0},
    {"wait_past_a_day", "wait 99999999999", 0},
    {"unknown_event", "jump 3", 0},
    {"down_without_key", "down", 0},
    {"character_without_a_byte_left_out",
     "text a\xE2\x86\x90"
     "b",
     2},
    {"malformed_utf8_left_out",
     "text a\xFF"
     "b",
     2},
    {"control_character_cannot_be_typed",
     "text a\x01"
     "b",
     2},
};

class BadLineTest : public ::testing::TestWithParam<BadLineCase> {};

TEST_P(BadLineTest, ReportedWithItsLineAndLeftOut) {
    const BadLineCase& c = GetParam();
    std::vector<std::string> errors;
    std::string script = std::string("key a\n") + c.script + "\n";
    std::vector<plat::ScriptStep> steps = plat::ParseKeyScript(script, errors);
    EXPECT_EQ(steps.size(), 1 + c.steps);
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].rfind("key script line 2: ", 0), 0u) << errors[0];
}

INSTANTIATE_TEST_SUITE_P(Cases, BadLineTest, ::testing::ValuesIn(kBadLines),
                         [](const auto& info) { return std::string(info.param.name); });

// A bad line is echoed on the terminal: its control characters must not reach it raw (ESC
// starts a terminal command, and so does the C1 control CSI).
TEST(KeyScriptErrors, BadLinesAreShownWithTheirControlCharactersEscaped) {
    const std::vector<std::pair<std::string, std::string>> cases{
        {"key \x1B[2J\x1B]0;title\x07", "\"\\x1B[2J\\x1B]0;title\\x07\""},
        {"jump\x7F", "\"jump\\x7F\""},
        {"key \xC2\x9B"
         "31m",
         "\"\\xC2\\x9B"
         "31m\""},
        {"key a\xFF"
         "b",
         "\"a\\xFF"
         "b\""},
        {"key p\xC3\xA3o", "\"p\xC3\xA3o\""},  // text that is only UTF-8 stays as it is
    };
    for (const auto& [line, shown] : cases) {
        std::vector<std::string> errors;
        plat::ParseKeyScript(line + "\n", errors);
        ASSERT_EQ(errors.size(), 1u) << shown;
        EXPECT_NE(errors[0].find(shown), std::string::npos) << errors[0];
        for (unsigned char c : errors[0]) EXPECT_TRUE(c >= 0x20 && c != 0x7F) << errors[0];
    }
}

using KeyScriptTest = WindowFixture;

// A key is pressed when the program waits for one, not while it merely looks.
TEST_F(KeyScriptTest, KeysComeWhenTheProgramWaits) {
    plat::headless::LoadKeyScript("key a\nkey b");
    Drain();
    EXPECT_EQ(KeyTrace(), "");
    plat::WaitMessage();
    Drain();
    EXPECT_EQ(KeyTrace(), "down 65, char 97, up 65");
}

// After `wait`, the next key comes once that much time has passed, even to a busy program.
TEST_F(KeyScriptTest, WaitHoldsTheNextKeyForThatLong) {
    plat::headless::LoadKeyScript("wait 500\nkey a");
    std::uint64_t start = plat::TickCount();
    Drain();
    plat::Sleep(499);
    Drain();
    EXPECT_EQ(KeyTrace(), "");
    plat::Sleep(1);
    Drain();
    EXPECT_EQ(KeyTrace(), "down 65, char 97, up 65");
    EXPECT_EQ(plat::TickCount() - start, 500u);
}

// A program that sleeps in WaitMessage lets the time of a `wait` pass at once.
TEST_F(KeyScriptTest, WaitingProgramLetsTheTimePass) {
    std::uint64_t start = plat::TickCount();
    PumpScript("wait 2000\nkey a");
    EXPECT_EQ(KeyTrace(), "down 65, char 97, up 65");
    EXPECT_EQ(plat::TickCount() - start, 2000u);
}

TEST_F(KeyScriptTest, ClipboardLineTakesEffectInOrder) {
    plat::SetClipboardText("before");
    plat::headless::LoadKeyScript("clipboard ol\xC3\xA1 mundo\nkey a");
    std::string text;
    bool has = false;
    plat::GetClipboardText(text, has);
    EXPECT_EQ(text, "before");
    PumpScript("clipboard ol\xC3\xA1 mundo\nkey a");
    plat::GetClipboardText(text, has);
    EXPECT_TRUE(has);
    EXPECT_EQ(text, "ol\xE1 mundo");
}

// Alt+F4 left to the default handling asks to close, and the close destroys the window.
TEST_F(KeyScriptTest, AltF4ClosesThroughTheDefaultHandling) {
    PumpScript("key alt+F4");
    EXPECT_FALSE(plat::IsWindow(window_));
}

TEST_F(KeyScriptTest, AltF4DoesNothingWhileTheCloseItemIsDisabled) {
    plat::EnableCloseMenuItem(window_, false);
    PumpScript("key alt+F4");
    EXPECT_TRUE(plat::IsWindow(window_));
}

TEST_F(KeyScriptTest, ExhaustedScriptEndsTheProcessWithStatus3) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            PumpScript("key a");
            plat::WaitMessage();
        },
        ::testing::ExitedWithCode(3), "key script exhausted");
}

TEST_F(KeyScriptTest, KeysWithoutAWindowEndTheProcessWithStatus3) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            plat::DestroyWindow(window_);
            plat::headless::LoadKeyScript("key a");
            plat::WaitMessage();
        },
        ::testing::ExitedWithCode(3), "no window has the keyboard focus");
}

}  // namespace
