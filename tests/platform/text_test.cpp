// The edges where text changes form: Windows-1252 and UTF-8, case folding, and the characters
// the keys of the layout type.
#include <gtest/gtest.h>

#include <string>

#include "platform/os/cp1252.h"
#include "platform/os/visible_text.h"
#include "platform/window/input.h"

namespace {

// One row of the round-trip table: Windows-1252 bytes and the UTF-8 string that must convert into
// each other exactly, in both directions.
struct ConversionCase {
    const char* name;
    std::string cp1252;
    std::string utf8;
};

// Every row must be lossless both ways. The undefined-byte row expects each such byte to come out
// as a two-byte UTF-8 sequence. The NUL row uses the length constructor so the embedded zero is
// part of the string instead of ending it.
const ConversionCase kConversions[] = {
    {"ascii", "abc 123", "abc 123"},
    {"portuguese_letters", "\xC1\xE7\xE3o", "\xC3\x81\xC3\xA7\xC3\xA3o"},
    {"euro_and_quotes", "\x80\x93\x94", "\xE2\x82\xAC\xE2\x80\x9C\xE2\x80\x9D"},
    {"undefined_bytes_as_c1_controls", "\x81\x8D", "\xC2\x81\xC2\x8D"},
    {"last_byte", "\xFF", "\xC3\xBF"},
    {"nul_kept", std::string("a\0b", 3), std::string("a\0b", 3)},
};

class ConversionTest : public ::testing::TestWithParam<ConversionCase> {};

TEST_P(ConversionTest, BothWays) {
    const ConversionCase& c = GetParam();
    EXPECT_EQ(plat::Cp1252ToUtf8(c.cp1252), c.utf8);
    // Starting the counter at 99 shows that Utf8ToCp1252 writes it. A conversion that never set it
    // would fail the zero check below.
    std::size_t dropped = 99;
    EXPECT_EQ(plat::Utf8ToCp1252(c.utf8, &dropped), c.cp1252);
    EXPECT_EQ(dropped, 0u);
}

// The lambda turns each row's name into the test suffix, so a failure reports, for example,
// BothWays/last_byte. Names must therefore be unique and made of letters, digits and underscores,
// as gtest requires.
INSTANTIATE_TEST_SUITE_P(Cases, ConversionTest, ::testing::ValuesIn(kConversions),
                         [](const auto& info) { return std::string(info.param.name); });

// A UTF-8 input with pieces that Windows-1252 cannot hold, the bytes that survive, and how many
// the converter must report as dropped.
struct DropCase {
    const char* name;
    std::string utf8;
    std::string kept;
    std::size_t dropped;
};

// Strings are split so that a hex escape cannot swallow a following letter such as b. Counts are
// per piece. The well-formed three-byte arrow counts 1, as do a stray continuation byte and a cut
// sequence. The malformed overlong, surrogate and beyond-range sequences count every one of their
// 2, 3 or 4 bytes.
const DropCase kDrops[] = {
    {"no_windows_1252_byte",
     "a\xE2\x86\x90"
     "b",
     "ab", 1},  // U+2190, an arrow
    {"stray_continuation_byte",
     "a\x80"
     "b",
     "ab", 1},
    {"truncated_sequence_at_end", "a\xC3", "a", 1},
    {"overlong_form", "\xC0\xAF", "", 2},
    {"surrogate", "\xED\xA0\x80", "", 3},
    {"beyond_last_code_point", "\xF4\x90\x80\x80", "", 4},
};

class DropTest : public ::testing::TestWithParam<DropCase> {};

// The counter starts at 0 here, so a converter that only adds to it and never resets it would
// still pass these rows.
TEST_P(DropTest, LeavesOutWhatHasNoByte) {
    const DropCase& c = GetParam();
    std::size_t dropped = 0;
    EXPECT_EQ(plat::Utf8ToCp1252(c.utf8, &dropped), c.kept);
    EXPECT_EQ(dropped, c.dropped);
}

INSTANTIATE_TEST_SUITE_P(Cases, DropTest, ::testing::ValuesIn(kDrops),
                         [](const auto& info) { return std::string(info.param.name); });

// Folding covers accented letters as well as ASCII. Pairs that differ in the same bit but are not
// letters must stay unequal: the two signs, and the brackets against the braces. Strings of
// different length never match.
TEST(CaseFoldTest, AsciiAndAccentedLetters) {
    EXPECT_TRUE(plat::EqualIgnoringCase("VIDEO", "video"));
    EXPECT_TRUE(plat::EqualIgnoringCase("SE\xC7\xC3O", "se\xE7\xE3o"));
    EXPECT_FALSE(plat::EqualIgnoringCase("\xD7", "\xF7"));  // multiplication and division signs
    EXPECT_FALSE(plat::EqualIgnoringCase("A", "AB"));
    EXPECT_FALSE(plat::EqualIgnoringCase("[", "{"));
}

// One key press, the modifiers held, the byte a packet key carries, and the character the layout
// should type.
struct CharacterCase {
    const char* name;
    plat::Key key;
    plat::Modifiers modifiers;
    std::uint8_t packet;
    int expected;  // -1: no character
};

using plat::Modifiers;
// The constants below are built in the order ctrl, alt, shift. The round trip further down also
// relies on the third field being shift.
const Modifiers kNone{};
const Modifiers kCtrl{true, false, false};
const Modifiers kAlt{false, true, false};
const Modifiers kShift{false, false, true};
const Modifiers kCtrlAlt{true, true, false};
const Modifiers kCtrlShift{true, false, true};

// With ctrl, a letter gives its position in the alphabet (C is 3, Z is 26). Enter gives a line
// feed and Backspace gives 127. Ctrl with alt, or ctrl with a digit, types nothing, while alt
// alone still types the letter. A packet key returns its packet byte, and an empty packet (0)
// returns nothing.
const CharacterCase kCharacters[] = {
    {"letter", plat::kKeyA, kNone, 0, 'a'},
    {"capital_letter", plat::kKeyA, kShift, 0, 'A'},
    {"ctrl_letter_is_control_code", static_cast<plat::Key>('C'), kCtrl, 0, 3},
    {"ctrl_z", static_cast<plat::Key>('Z'), kCtrl, 0, 26},
    {"ctrl_enter_is_line_feed", plat::kKeyEnter, kCtrl, 0, 10},
    {"ctrl_backspace_is_delete", plat::kKeyBackspace, kCtrl, 0, 127},
    {"ctrl_alt_letter_types_nothing", plat::kKeyA, kCtrlAlt, 0, -1},
    {"alt_letter_types_the_letter", plat::kKeyA, kAlt, 0, 'a'},
    {"enter", plat::kKeyEnter, kNone, 0, 13},
    {"esc", plat::kKeyEscape, kNone, 0, 27},
    {"backspace", plat::kKeyBackspace, kNone, 0, 8},
    {"tab", plat::kKeyTab, kNone, 0, 9},
    {"space", plat::kKeySpace, kNone, 0, 32},
    {"digit", static_cast<plat::Key>('7'), kNone, 0, '7'},
    {"shifted_digit", static_cast<plat::Key>('1'), kShift, 0, '!'},
    {"ctrl_digit_types_nothing", static_cast<plat::Key>('1'), kCtrl, 0, -1},
    {"punctuation", plat::kKeyOemSlash, kNone, 0, '/'},
    {"shifted_punctuation", plat::kKeyOemSlash, kShift, 0, '?'},
    {"ctrl_underscore", plat::kKeyOemMinus, kCtrlShift, 0, 31},
    {"function_key_types_nothing", plat::kKeyF1, kNone, 0, -1},
    {"cursor_key_types_nothing", plat::kKeyLeft, kShift, 0, -1},
    {"packet_gives_its_character", plat::kKeyPacket, kShift, 0xC1, 0xC1},
    {"empty_packet_gives_nothing", plat::kKeyPacket, kNone, 0, -1},
};

class CharacterTest : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(CharacterTest, AsTheLayoutTypesIt) {
    const CharacterCase& c = GetParam();
    std::uint8_t character = 0;
    bool typed = plat::CharacterForKey(c.key, c.modifiers, c.packet, character);
    // Folding an untyped key into -1 lets one int column cover both outcomes. The character is
    // compared only when typed is true.
    EXPECT_EQ(typed ? character : -1, c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, CharacterTest, ::testing::ValuesIn(kCharacters),
                         [](const auto& info) { return std::string(info.param.name); });

// Every character the layout can type comes back from the key found for it.
TEST(KeyForCharacterTest, RoundTripsThroughTheLayout) {
    // NUL is skipped. Each byte that KeyForCharacter can place must come back from CharacterForKey
    // with the shift it chose. The byte itself is passed as the packet, so packet keys can return
    // it.
    for (int c = 1; c < 256; ++c) {
        plat::Key key{};
        bool shift = false;
        if (!plat::KeyForCharacter(static_cast<std::uint8_t>(c), key, shift)) continue;
        std::uint8_t typed = 0;
        Modifiers m{false, false, shift};
        ASSERT_TRUE(plat::CharacterForKey(key, m, static_cast<std::uint8_t>(c), typed)) << c;
        // A line feed is placed on Enter without ctrl, and Enter alone types 13, so 10 comes back
        // as 13.
        EXPECT_EQ(typed, c == 10 ? 13 : c) << c;
    }
}

// The same key and shift variables are reused across calls. Each check therefore depends on
// KeyForCharacter overwriting shift rather than keeping the earlier value.
TEST(KeyForCharacterTest, ShiftOnlyWhereNeeded) {
    plat::Key key{};
    bool shift = false;
    ASSERT_TRUE(plat::KeyForCharacter(0xC1, key, shift));  // Á
    EXPECT_EQ(key, plat::kKeyPacket);
    EXPECT_TRUE(shift);
    ASSERT_TRUE(plat::KeyForCharacter(0xE1, key, shift));  // á
    EXPECT_FALSE(shift);
    ASSERT_TRUE(plat::KeyForCharacter('"', key, shift));
    EXPECT_EQ(key, plat::kKeyOemQuote);
    EXPECT_TRUE(shift);
    // KeyForCharacter can only report a key and a shift flag, so characters that need ctrl, such
    // as 1 and 127, are refused here even though CharacterForKey produces them with ctrl.
    EXPECT_FALSE(plat::KeyForCharacter(1, key, shift));
    EXPECT_FALSE(plat::KeyForCharacter(127, key, shift));
}

struct SystemKeyCase {
    const char* name;
    plat::Key key;
    Modifiers modifiers;
    bool system;
};

// A key is a system key when alt is held without ctrl, or when it is F10 without ctrl. Shift
// changes neither case.
const SystemKeyCase kSystemKeys[] = {
    {"alt_letter", plat::kKeyA, kAlt, true},     {"alt_left", plat::kKeyLeft, kAlt, true},
    {"f10_alone", plat::kKeyF10, kNone, true},   {"f10_with_shift", plat::kKeyF10, kShift, true},
    {"ctrl_f10", plat::kKeyF10, kCtrl, false},   {"ctrl_alt_letter", plat::kKeyA, kCtrlAlt, false},
    {"plain_letter", plat::kKeyA, kNone, false},
};

class SystemKeyTest : public ::testing::TestWithParam<SystemKeyCase> {};

TEST_P(SystemKeyTest, AltWithoutCtrlOrF10) {
    const SystemKeyCase& c = GetParam();
    EXPECT_EQ(plat::IsSystemKey(c.key, c.modifiers), c.system);
    // The event's kind is switched in place, so the same key and modifiers check both the down and
    // the up message against the system flag.
    plat::InputEvent e{plat::InputEvent::Kind::KeyDown, c.key, 0, c.modifiers};
    EXPECT_EQ(plat::KeyMessageFor(e, 1).id, c.system ? plat::kMsgSysKeyDown : plat::kMsgKeyDown);
    e.kind = plat::InputEvent::Kind::KeyUp;
    EXPECT_EQ(plat::KeyMessageFor(e, 1).id, c.system ? plat::kMsgSysKeyUp : plat::kMsgKeyUp);
}

INSTANTIATE_TEST_SUITE_P(Cases, SystemKeyTest, ::testing::ValuesIn(kSystemKeys),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace

namespace {

// A raw input and the exact text VisibleText must produce for it.
struct VisibleCase {
    const char* name;
    std::string text;
    std::string shown;
};

// Whatever a message or a name holds, the terminal receives no control it would obey: C0 and
// C1 controls, DEL and malformed UTF-8 are shown as escapes; text and line ends pass as they are.
TEST(VisibleText, ControlsAreShownNeverSent) {
    const VisibleCase cases[] = {
        {"plain_text_and_line_ends",
         "sa\xC3\xAD"
         "da.txt\n\tok",
         "sa\xC3\xAD"
         "da.txt\n\tok"},
        {"title_and_clipboard", "x\x1b]2;pwn\x07y\x1b]52;c;aGk=\x07",
         "x\\x1B]2;pwn\\x07y\\x1B]52;c;aGk=\\x07"},
        {"carriage_return_and_del", "a\rb\x7f", "a\\x0Db\\x7F"},
        {"c1_controls_in_utf8",
         "\xC2\x9D"
         "a\xC2\x90",
         "\\u009Da\\u0090"},
        {"raw_c1_bytes",
         "\x9b"
         "31m",
         "\\x9B31m"},
        {"cut_and_overlong_sequences", "\xC3 \xE0\x80\x9B \xC0\x9B",
         "\\xC3 \\xE0\\x80\\x9B \\xC0\\x9B"},
        {"nul", std::string("a\0b", 3), "a\\x00b"},
        {"no_break_space_is_text", "\xC2\xA0", "\xC2\xA0"},
    };
    for (const VisibleCase& c : cases) {
        EXPECT_EQ(plat::VisibleText(c.text), c.shown) << c.name;
        // The escapes are plain ASCII text with nothing left to escape, so a second pass must
        // return the output unchanged instead of doubling backslashes.
        EXPECT_EQ(plat::VisibleText(c.shown), c.shown) << c.name << ": shown twice";
    }
}

}  // namespace
