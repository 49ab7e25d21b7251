/*
 * Drives the console's keyboard side by posting platform key and character messages to the console
 * window and reading back what reaches the key queue. It covers the queue's limit, the PC codes of
 * extended keys, the two chord keyboard modes, line input through ReadConsoleLine and the input
 * stream, and the byte image BuildToneImage makes for a tone. All tests share the one console that
 * ConsoleTest starts per process, and its SetUp empties the queue. KeyboardTest puts the chord
 * mode back to 0 after each test so later tests type plain letters.
 */
#include <cctype>
#include <istream>
#include <string>
#include <vector>

#include "console_fixture.h"
#include "platform/window/keys.h"

namespace {

class KeyboardTest : public ConsoleTest {
protected:
    void TearDown() override { SetBrailleMode(0); }

    // Each byte goes through uint8_t so characters above 127 reach wparam as 128..255 rather than
    // as sign-extended values.
    static void PostChars(const std::string& text) {
        for (char c : text) Post(plat::kMsgChar, static_cast<std::uint8_t>(c));
    }
};

// 63 single codes leave one of the 64 slots free. F1 needs two slots and is dropped whole, z takes
// the last slot, and y then finds the queue full.
TEST_F(KeyboardTest, FullQueueDropsTwoByteCodesBeforeSingleOnes) {
    PostChars(std::string(63, 'q'));
    Post(plat::kMsgKeyDown, plat::kKeyF1);
    PostChars("zy");
    const std::string codes = TakeQueuedCodes();
    EXPECT_EQ(codes, std::string(63, 'q') + "z");
}

// 62 single codes plus the two bytes of F1 fill exactly 64 slots.
TEST_F(KeyboardTest, TwoByteCodeFitsWithTwoSlotsFree) {
    PostChars(std::string(62, 'q'));
    Post(plat::kMsgKeyDown, plat::kKeyF1);
    EXPECT_EQ(TakeQueuedCodes(), std::string(62, 'q') + std::string("\0\x3b", 2));
}

TEST_F(KeyboardTest, ExtendedKeysWithoutModifiers) {
    struct Case {
        std::uint32_t key;
        std::uint8_t code;
    };
    const Case cases[] = {{plat::kKeyF1, 59},       {plat::kKeyF10, 68},    {plat::kKeyF11, 69},
                          {plat::kKeyF12, 70},      {plat::kKeyInsert, 82}, {plat::kKeyDelete, 83},
                          {plat::kKeyHome, 71},     {plat::kKeyEnd, 79},    {plat::kKeyPageUp, 73},
                          {plat::kKeyPageDown, 81}, {plat::kKeyUp, 72},     {plat::kKeyDown, 80},
                          {plat::kKeyLeft, 75},     {plat::kKeyRight, 77}};
    // The queue is emptied after each key so that each key's two bytes are checked alone.
    for (const Case& c : cases) {
        Post(plat::kMsgKeyDown, c.key);
        EXPECT_EQ(TakeQueuedCodes(), std::string({'\0', char(c.code)})) << "key " << c.key;
    }
}

struct ChordCase {
    const char* name;
    int mode;
    // Each entry is one chord: its keys go down in order, then up in order.
    std::vector<std::string> chords;
    std::string expected;
};

// In mode 1 each chord is one character, so SJKL and JL give # and {. In mode 2 those chords act
// as signs. After SJKL, the letters F and FD give 1 and 2 until a K (tilde) or a space chord. JL
// makes the next letter a capital, or makes all letters capitals until a space chord when given
// twice.
const ChordCase kChordCases[] = {
    {"mode1_F_and_D_give_b", 1, {"FD"}, "b"},
    {"mode1_space_alone", 1, {" "}, " "},
    {"mode1_space_with_dot1_gives_control_code", 1, {" F"}, "\x01"},
    {"mode1_all_six_dots", 1, {"FDSJKL"}, "\xe9"},
    {"mode1_letter_that_is_no_chord_key_gives_space", 1, {"Q"}, " "},
    {"mode1_digit_key_still_types_digit", 1, {"5"}, "5"},
    {"mode1_signs_are_plain_characters", 1, {"SJKL", "JL"}, "#{"},
    {"mode2_number_sign_then_a_b", 2, {"SJKL", "F", "FD"}, "12"},
    {"mode2_number_mode_j_and_apostrophe", 2, {"SJKL", "DJK", "S", "I"}, "0. "},
    {"mode2_tilde_ends_number_mode", 2, {"SJKL", "F", "K", "F"}, "1~a"},
    {"mode2_capital_sign_covers_one_letter", 2, {"JL", "F", "F"}, "Aa"},
    {"mode2_capital_sign_before_an_accented_letter", 2, {"JL", "FDSJL", "FDSJL"}, "\xc7\xe7"},
    {"mode2_two_capital_signs_lock_until_space_chord", 2, {"JL", "JL", "F", "F", " ", "F"}, "AA a"},
    {"mode2_caps_lock_reset_by_other_key_release", 2, {"JL", "JL", "F", "1", "F"}, "A1a"},
    {"mode2_space_chord_resets_number_mode",
     2,
     {"SJKL", "F", " F", "F"},
     "1\x01"
     "a"},
    {"mode2_capital_then_number_sign", 2, {"JL", "SJKL", "F"}, "1"},
};

class ChordTest : public KeyboardTest, public ::testing::WithParamInterface<ChordCase> {};

TEST_P(ChordTest, QueuedCharacters) {
    const ChordCase& c = GetParam();
    SetBrailleMode(c.mode);
    // Every key of a chord goes down before any goes up, in the chord's order both times. The
    // character itself is posted as the key value.
    for (const std::string& chord : c.chords) {
        for (char key : chord) Post(plat::kMsgKeyDown, static_cast<std::uint8_t>(key));
        for (char key : chord) Post(plat::kMsgKeyUp, static_cast<std::uint8_t>(key));
    }
    EXPECT_EQ(TakeQueuedCodes(), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, ChordTest, ::testing::ValuesIn(kChordCases),
                         [](const auto& info) { return std::string(info.param.name); });

// With the mode off, F down and up types a plain f, and a character message comes through as
// itself.
TEST_F(KeyboardTest, ChordKeysTypeLettersWhenKeyboardIsOff) {
    SetBrailleMode(0);
    Post(plat::kMsgKeyDown, 'F');
    Post(plat::kMsgKeyUp, 'F');
    PostChars(" ");
    EXPECT_EQ(TakeQueuedCodes(), "f ");
}

// Setting 3 after 2 gives 1, so a mode above 2 does not keep the earlier mode.
TEST_F(KeyboardTest, ModeAboveTwoIsModeOne) {
    SetBrailleMode(2);
    SetBrailleMode(3);
    EXPECT_EQ(TheConsole().brailleMode, 1);
    SetBrailleMode(0);
    EXPECT_EQ(TheConsole().brailleMode, 0);
}

struct ToneCase {
    std::uint16_t frequency;
    std::uint32_t dataSize;
    std::vector<std::pair<int, std::uint8_t>> bytes;  // offset in the image, value
};

// Reads little-endian. The top byte is widened first so that shifting it by 24 stays unsigned.
std::uint32_t Read32(const std::vector<std::uint8_t>& image, int at) {
    return image[at] | image[at + 1] << 8 | image[at + 2] << 16 |
           std::uint32_t(image[at + 3]) << 24;
}

TEST(ToneImage, HeaderAndSquareWave) {
    // 1000 Hz: 11 samples a period, the k-th period starts at 44 + k * 11025 div 1000; the last
    // start that fits is 11013 (k = 995), so the data ends at 11024 with its mid-level byte.
    const ToneCase cases[] = {
        {1000,
         10980,
         {{44, 96},
          {48, 96},
          {49, 160},
          {54, 160},
          {55, 96},
          {66, 96},
          {11022, 160},
          {11023, 128}}},
        {11025, 10981, {{44, 160}, {5000, 160}, {11023, 160}, {11024, 128}}},
        {100, 10914, {{44, 96}, {98, 96}, {99, 160}, {153, 160}, {154, 96}, {10957, 128}}},
        {1, 0, {}},
    };
    // Every image is 11071 bytes whatever the frequency. Only the data size changes, and the RIFF
    // size at offset 4 follows it as data size plus 36. At 1000 Hz, each period has its low bytes
    // (96) before its high bytes (160): offsets 44..48, then 49..54.
    for (const ToneCase& c : cases) {
        const std::vector<std::uint8_t> image = BuildToneImage(c.frequency);
        ASSERT_EQ(image.size(), 11071u);
        EXPECT_EQ(std::string(image.begin(), image.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(image.begin() + 8, image.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Read32(image, 16), 16u);
        EXPECT_EQ(Read32(image, 20), 0x00010001u);  // PCM, mono
        EXPECT_EQ(Read32(image, 24), 11025u);
        EXPECT_EQ(Read32(image, 28), 11025u);
        EXPECT_EQ(Read32(image, 32), 0x00080001u);  // 1 byte a sample, 8 bits
        EXPECT_EQ(std::string(image.begin() + 36, image.begin() + 40), "data");
        EXPECT_EQ(Read32(image, 40), c.dataSize) << c.frequency;
        EXPECT_EQ(Read32(image, 4), c.dataSize + 36) << c.frequency;
        for (const auto& [at, value] : c.bytes) {
            EXPECT_EQ(image[at], value) << c.frequency << " Hz, byte " << at;
        }
    }
}

struct LineCase {
    const char* name;
    std::string typed;  // char messages; "\x01" stands for the F1 key
    std::uint16_t size;
    std::string line;  // what the buffer holds, CR LF included
};

// Text is cut to size minus 2 so that CR LF always fits. Below size 2 the line end itself is cut,
// and size 1 keeps only the CR.
const LineCase kLineCases[] = {
    {"plain", "abc\r", 128, "abc\r\n"},
    {"backspace edits", "ab\bc\r", 128, "ac\r\n"},
    {"backspace at start ignored", "\b\bx\r", 128, "x\r\n"},
    {"control codes ignored",
     "a\x1b\x0a"
     "b\r",
     128, "ab\r\n"},
    {"F1 stores a semicolon", "a\x01\r", 128, "a;\r\n"},
    {"at most size minus 2 text bytes", std::string(12, 'x') + "y\r", 10,
     std::string(8, 'x') + "\r\n"},
    {"size 2 holds only the line end", "abc\r", 2, "\r\n"},
    {"size 1 holds what fits", "abc\r", 1, "\r"},
    {"size 0 holds nothing", "abc\r", 0, ""},
};

class ReadLineTest : public KeyboardTest, public ::testing::WithParamInterface<LineCase> {};

TEST_P(ReadLineTest, Buffer) {
    const LineCase& c = GetParam();
    for (char ch : c.typed) {
        if (ch == '\x01') {
            Post(plat::kMsgKeyDown, plat::kKeyF1);
        } else {
            Post(plat::kMsgChar, static_cast<std::uint8_t>(ch));
        }
    }
    // Four 0xEE bytes past size reveal any write beyond the given length.
    std::vector<std::uint8_t> buffer(c.size + 4, 0xEE);
    const std::uint16_t n = ReadConsoleLine(buffer.data(), c.size);
    EXPECT_EQ(std::string(buffer.begin(), buffer.begin() + n), c.line);
    EXPECT_EQ(buffer[c.size], 0xEE) << "written past the buffer";
}

INSTANTIATE_TEST_SUITE_P(Cases, ReadLineTest, ::testing::ValuesIn(kLineCases),
                         [](const auto& info) {
                             std::string name = info.param.name;
                             for (char& ch : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             }
                             return name;
                         });

// Starting at column 71, ten x fill row 1 up to column 80 and the other ten go on row 2. Enter
// then leaves the cursor at column 1 of row 3.
TEST_F(KeyboardTest, LineIsEchoedAcrossTheRowEndAndEndsOnNextRow) {
    MoveCursor(71, 1);
    PostChars(std::string(20, 'x') + "\r");
    std::uint8_t buffer[128];
    ReadConsoleLine(buffer, 128);
    EXPECT_EQ(Row(1), std::string(70, ' ') + std::string(10, 'x'));
    EXPECT_EQ(Row(2), std::string(10, 'x'));
    EXPECT_EQ(CursorColumn(), 1);
    EXPECT_EQ(CursorRow(), 3);
}

// Lines reach the stream as CR LF, so getline, which splits on LF, keeps the CR.
TEST_F(KeyboardTest, InputStreamLinesEndWithCarriageReturn) {
    PostChars("hello\rworld\r");
    std::string first, second;
    std::getline(ConsoleInput(), first);
    std::getline(ConsoleInput(), second);
    EXPECT_EQ(first, "hello\r");
    EXPECT_EQ(second, "world\r");
}

TEST_F(KeyboardTest, WakeUpMessagesQueueNothing) {
    Post(plat::kMsgStopSpeechWake, 0);
    Post(plat::kMsgVoiceWake, 0);
    EXPECT_FALSE(KeyAvailable());
}

}  // namespace
