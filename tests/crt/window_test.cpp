/*
 * Covers how the console reads its KELMAR.INI window settings from the per-process Windows folder,
 * and how font sizes are held to bounds with a warning on stderr. It also tests clipboard copy and
 * paste with a byte limit, the date and clock readers, and dispatch of the wave-done message to an
 * installed handler. SettingsTest removes the file after each test, and WindowTest reuses it so
 * the remaining tests get the same cleanup.
 */
#include "platform/window/window.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "console_fixture.h"

namespace {

// The default colour map: each of the 16 codes maps to its own palette index.
std::array<std::uint8_t, 16> Identity() {
    std::array<std::uint8_t, 16> map{};
    for (int i = 0; i < 16; ++i) map[i] = static_cast<std::uint8_t>(i);
    return map;
}

// The identity map with the given code-to-index pairs written over it.
std::array<std::uint8_t, 16> IdentityWith(std::vector<std::pair<int, int>> changes) {
    auto map = Identity();
    for (const auto& [code, index] : changes) map[code] = static_cast<std::uint8_t>(index);
    return map;
}

struct SettingsCase {
    const char* name;
    std::string ini;  // empty: no KELMAR.INI at all
    std::array<std::uint8_t, 16> colourMap;
    std::uint8_t attribute;
    int brailleMode;
    int zoomFactor;
    bool maximise;
    bool fixedColours;
    bool scrollByCopy;
};

// TABCORES fills the map from code 0 in order, stops at a blank, keeps each value to a byte (300
// gives 44) and ignores entries past the sixteenth. CORLETRA and CORFUNDO set the low and high
// nibble, and a letter colour of 20 spills over as 0x14. Numbers keep only their leading digits,
// AMPLIF keeps only its first digit, and a result of 0 becomes 2. MODO counts only under
// [BRAILLE]. Section and key names match in any case, and CORESFIXAS and LENTO are on for sim or S
// and off for N or nao.
const SettingsCase kSettingsCases[] = {
    {"no_file_gives_defaults", "", Identity(), 0x0F, 0, 2, false, false, false},
    {"tabcores_three_entries", "[VIDEO]\nTABCORES=0,4,2\n", IdentityWith({{1, 4}, {2, 2}}), 0x0F, 0,
     2, false, false, false},
    {"tabcores_empty_keeps_identity", "[VIDEO]\nTABCORES=\n", Identity(), 0x0F, 0, 2, false, false,
     false},
    {"tabcores_blank_before_comma_stops_after_its_digits", "[VIDEO]\nTABCORES=9 ,4,5\n",
     IdentityWith({{0, 9}}), 0x0F, 0, 2, false, false, false},
    {"tabcores_value_kept_to_a_byte", "[VIDEO]\nTABCORES=1,300\n", IdentityWith({{0, 1}, {1, 44}}),
     0x0F, 0, 2, false, false, false},
    {"tabcores_more_than_sixteen_entries",
     "[VIDEO]\nTABCORES=15,14,13,12,11,10,9,8,7,6,5,4,3,2,1,0,9,9\n",
     {15, 14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0},
     0x0F,
     0,
     2,
     false,
     false,
     false},
    {"corletra_missing_is_white", "[VIDEO]\nCORFUNDO=1\n", Identity(), 0x1F, 0, 2, false, false,
     false},
    {"corletra_empty_is_light_grey", "[VIDEO]\nCORLETRA=\n", Identity(), 0x07, 0, 2, false, false,
     false},
    {"corletra_above_15_spills_into_background", "[VIDEO]\nCORLETRA=20\n", Identity(), 0x14, 0, 2,
     false, false, false},
    {"corfundo_malformed_keeps_leading_digits", "[VIDEO]\nCORFUNDO=2x\n", Identity(), 0x2F, 0, 2,
     false, false, false},
    {"amplif_3", "[VIDEO]\nAMPLIF=3\n", Identity(), 0x0F, 0, 3, false, false, false},
    {"amplif_12_is_read_as_1", "[VIDEO]\nAMPLIF=12\n", Identity(), 0x0F, 0, 1, false, false, false},
    {"amplif_8_would_be_0_and_becomes_2", "[VIDEO]\nAMPLIF=8\n", Identity(), 0x0F, 0, 2, false,
     false, false},
    {"amplif_empty", "[VIDEO]\nAMPLIF=\n", Identity(), 0x0F, 0, 2, false, false, false},
    {"cantotela_sim_is_normal", "[VIDEO]\nCANTOTELA=SIM\n", Identity(), 0x0F, 0, 2, false, false,
     false},
    {"cantotela_nao_is_maximised", "[VIDEO]\nCANTOTELA=NAO\n", Identity(), 0x0F, 0, 2, true, false,
     false},
    {"cantotela_lower_case_s", "[VIDEO]\nCANTOTELA=s\n", Identity(), 0x0F, 0, 2, false, false,
     false},
    {"cantotela_empty_is_normal", "[VIDEO]\nCANTOTELA=\n", Identity(), 0x0F, 0, 2, false, false,
     false},
    {"modo_2", "[BRAILLE]\nMODO=2\n", Identity(), 0x0F, 2, 2, false, false, false},
    {"modo_3_counts_as_1", "[BRAILLE]\nMODO=3\n", Identity(), 0x0F, 1, 2, false, false, false},
    {"modo_empty", "[BRAILLE]\nMODO=\n", Identity(), 0x0F, 0, 2, false, false, false},
    {"modo_under_video_is_not_read", "[VIDEO]\nMODO=2\n", Identity(), 0x0F, 0, 2, false, false,
     false},
    {"fixed_colours_and_slow_scroll", "[video]\ncoresfixas=sim\nLENTO=S\n", Identity(), 0x0F, 0, 2,
     false, true, true},
    {"no_means_no", "[VIDEO]\nCORESFIXAS=N\nLENTO=nao\n", Identity(), 0x0F, 0, 2, false, false,
     false},
};

class SettingsTest : public ConsoleTest, public ::testing::WithParamInterface<SettingsCase> {
protected:
    void TearDown() override { WriteIni(""); }
};

TEST_P(SettingsTest, ReadFromWindowsFolder) {
    const SettingsCase& c = GetParam();
    WriteIni(c.ini);
    const WindowSettings s = ReadWindowSettings();
    EXPECT_EQ(s.colourMap, c.colourMap);
    EXPECT_EQ(s.attribute, c.attribute);
    EXPECT_EQ(s.brailleMode, c.brailleMode);
    EXPECT_EQ(s.zoomFactor, c.zoomFactor);
    EXPECT_EQ(s.maximise, c.maximise);
    EXPECT_EQ(s.fixedColours, c.fixedColours);
    EXPECT_EQ(s.scrollByCopy, c.scrollByCopy);
}

INSTANTIATE_TEST_SUITE_P(Cases, SettingsTest, ::testing::ValuesIn(kSettingsCases),
                         [](const auto& info) { return std::string(info.param.name); });

using WindowTest = SettingsTest;

// FONTE keeps its inner space, and ALTURALETRA=22x keeps its leading 22.
TEST_F(WindowTest, FontSettings) {
    WriteIni("[VIDEO]\nFONTE=Courier New\nLARGURALETRA=10\nALTURALETRA=22x\n");
    WindowSettings s = ReadWindowSettings();
    EXPECT_EQ(s.fontFace, "Courier New");
    EXPECT_EQ(s.fontWidth, 10);
    EXPECT_EQ(s.fontHeight, 22);

    // Held to the sizes a font can be made at, a number too big for any number among them.
    struct Case {
        const char* ini;
        int width, height;
    };
    // Width is held to 4..64 and height to 8..128. Values over the top, even past int range, take
    // the top, while zero, negatives or text take the bottom. Each out-of-range value is reported
    // on stderr by its key.
    for (const Case& c : {Case{"LARGURALETRA=100000\nALTURALETRA=100000\n", 64, 128},
                          Case{"LARGURALETRA=99999999999\nALTURALETRA=-3\n", 64, 8},
                          Case{"LARGURALETRA=0\nALTURALETRA=abc\n", 4, 8}}) {
        WriteIni(std::string("[VIDEO]\n") + c.ini);
        ::testing::internal::CaptureStderr();
        s = ReadWindowSettings();
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.fontWidth, c.width) << c.ini;
        EXPECT_EQ(s.fontHeight, c.height) << c.ini;
        EXPECT_NE(said.find("LARGURALETRA="), std::string::npos) << said;
        EXPECT_NE(said.find("ALTURALETRA="), std::string::npos) << said;
    }

    // An empty FONTE stays empty, while no file at all gives the default face.
    WriteIni("[VIDEO]\nFONTE=\n");
    s = ReadWindowSettings();
    EXPECT_EQ(s.fontFace, "");
    WriteIni("");
    EXPECT_EQ(ReadWindowSettings().fontFace, "Lucida Console");
}

// A size of n holds at most n - 1 bytes plus the terminating NUL, so size 1 gives an empty string.
// Sizes of 0 or less write nothing.
TEST_F(WindowTest, PasteFromClipboardSizes) {
    struct Case {
        int size;
        std::string expected;  // "untouched": the buffer keeps its filler
    };
    ASSERT_TRUE(plat::SetClipboardText("abcdefgh"));
    for (const Case& c : {Case{5, "abcd"}, Case{1, ""}, Case{9, "abcdefgh"}, Case{40, "abcdefgh"},
                          Case{0, "untouched"}, Case{-3, "untouched"}}) {
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        PasteFromClipboard(buffer, c.size);
        if (c.expected == "untouched") {
            EXPECT_EQ(buffer[0], '#') << c.size;
            continue;
        }
        EXPECT_STREQ(buffer, c.expected.c_str()) << c.size;
        EXPECT_EQ(buffer[std::max(c.size, 1)], '#') << "written past the buffer, size " << c.size;
    }
}

TEST_F(WindowTest, CopyThenPasteRoundTrip) {
    // Bytes above 127 must come back unchanged through the clipboard.
    CopyToClipboard("\xe7\xe3o");
    char buffer[16];
    PasteFromClipboard(buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "\xe7\xe3o");
}

// Only ranges are checked, since the values depend on when the test runs.
TEST_F(WindowTest, CalendarAndClockAgreeWithPlatformClock) {
    const CalendarDate date = ReadCalendarDate();
    const ClockTime time = ReadClockTime();
    EXPECT_GE(date.year, 2000);
    EXPECT_TRUE(date.month >= 1 && date.month <= 12);
    EXPECT_TRUE(date.day >= 1 && date.day <= 31);
    EXPECT_LE(date.dayOfWeek, 6);
    EXPECT_LE(time.hour, 23);
    EXPECT_LE(time.minute, 59);
    EXPECT_LE(time.hundredths, 99);
}

// The handler is a lambda without captures, so it records the wparam in a static. PumpMessages
// delivers the posted message, and the handler is removed before the check so that no later test
// calls it.
TEST_F(WindowTest, WaveDoneMessageGoesToInstalledHandler) {
    static std::uintptr_t seen = 0;
    SetWaveDoneHandler([](std::uintptr_t wparam, std::intptr_t) { seen = wparam; });
    plat::PostMessage(ConsoleWindowHandle(), plat::kMsgWaveBlockDone, 77, 0);
    PumpMessages();
    SetWaveDoneHandler(nullptr);
    EXPECT_EQ(seen, 77u);
}

}  // namespace
