// The terminal's key bytes as key events: the xterm sequences and control bytes of a terminal
// that only reports presses, and the kitty protocol, which reports releases too.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/terminal/backend_terminal.h"
#include "tests/platform/key_events.h"

namespace {

struct DecodeCase {
    const char* name;
    std::vector<std::string> feeds;  // fed one after another ("" is a timeout), then a timeout
    std::string expected;
};

std::string Decode(const std::vector<std::string>& feeds, bool kitty) {
    plat::term::KeyDecoder d;
    if (kitty) d.Feed("\x1b[?27u");
    std::string out;
    for (const std::string& f : feeds) {
        if (f.empty()) {
            d.Timeout();  // no more bytes came in time
        } else {
            d.Feed(f);
        }
    }
    d.Timeout();
    return Describe(d.Take());
}

TEST(TerminalKeys, PressesOfATerminalWithoutReleases) {
    const DecodeCase cases[] = {
        {"F1", {"\x1bOP"}, "down 70, up 70"},
        {"CtrlF1", {"\x1b[1;5P"}, "down 70 C, up 70 C"},
        {"ShiftInsert", {"\x1b[2;2~"}, "down 2D S, up 2D S"},
        {"AltLeft", {"\x1b[1;3D"}, "down 25 A, up 25 A"},
        {"CtrlAltA", {"\x1b\x01"}, "down 41 CA, up 41 CA"},
        {"CtrlEnterAsCsiU", {"\x1b[13;5u"}, "down 0D C, up 0D C"},
        {"CtrlEnterModifyOtherKeys", {"\x1b[27;5;13~"}, "down 0D C, up 0D C"},
        {"CtrlEnterAsLineFeed", {"\n"}, "down 0D C, up 0D C"},
        {"Enter", {"\r"}, "down 0D, up 0D"},
        {"AccentedLetter", {"\xc3\xa1"}, "down E7/225, up E7/225"},
        {"CapitalAccented", {"\xc3\x81"}, "down E7/193 S, up E7/193 S"},
        {"AccentedLetterCutInTwo", {"\xc3", "\xa1"}, "down E7/225, up E7/225"},
        {"CapitalLetter", {"A"}, "down 41 S, up 41 S"},
        {"ShiftedDigit", {"!"}, "down 31 S, up 31 S"},
        {"Backspace", {"\x7f"}, "down 08, up 08"},
        {"CtrlBackspace", {"\x08"}, "down 08 C, up 08 C"},
        {"ShiftF5", {"\x1b[15;2~"}, "down 74 S, up 74 S"},
        {"F12", {"\x1b[24~"}, "down 7B, up 7B"},
        {"CtrlShiftF11", {"\x1b[23;6~"}, "down 7A CS, up 7A CS"},
        {"CtrlShiftF9", {"\x1b[20;6~"}, "down 78 CS, up 78 CS"},
        {"ShiftTab", {"\x1b[Z"}, "down 09 S, up 09 S"},
        {"HomeSs3", {"\x1bOH"}, "down 24, up 24"},
        {"SequenceCutInTwo", {"\x1b[1;5", "P"}, "down 70 C, up 70 C"},
        {"LoneEscape", {"\x1b"}, "down 1B, up 1B"},
        {"TwoEscapes", {"\x1b\x1b"}, "down 1B, up 1B, down 1B, up 1B"},
        {"AltLetter", {"\x1bx"}, "down 58 A, up 58 A"},
        {"TwoLetters", {"ab"}, "down 41, up 41, down 42, up 42"},
        {"UnknownSequence", {"\x1b[99999999999~"}, ""},
        {"NoCharacterInTheCodePage", {"\xe2\x88\x9e"}, ""},
        {"UnfinishedAtTimeout", {"\x1b[1;5"}, ""},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(Decode(c.feeds, false), c.expected) << c.name;
    }
}

TEST(TerminalKeys, KittyProtocolReportsReleases) {
    const DecodeCase cases[] = {
        {"Chord",
         {"\x1b[102u\x1b[100u\x1b[102;1:3u\x1b[100;1:3u"},
         "down 46, down 44, up 46, up 44"},
        {"LetterWithText", {"\x1b[100;1;100u"}, "down 44"},
        {"ShiftedLetter", {"\x1b[97;2;65u"}, "down 41 S"},
        {"CedillaKeyGoesUpAsItWentDown",
         {"\x1b[231;1;231u\x1b[231;1:3u"},
         "down E7/231, up E7/231"},
        {"ArrowPressThenRelease", {"\x1b[A\x1b[1;1:3A"}, "down 26, up 26"},
        {"FunctionKeyRelease", {"\x1b[2;1:3~"}, "up 2D"},
        {"ModifierKeys", {"\x1b[57441u\x1b[57442;5u"}, "down 10, down 11 C"},
        {"CtrlPauseIsBreak", {"\x1b[57362;5u"}, "down 03 C"},
        {"RepeatIsAnotherPress", {"\x1b[102;1:2u"}, "down 46"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(Decode(c.feeds, true), c.expected) << c.name;
    }
}

// A pasted text is typed text whatever it holds: its line ends, escapes and key sequences are
// blanks and characters, never Enter, arrows or function keys; the keys after it are keys again
// once its burst has ended ("" below). A pasted text that carries the end mark itself presses
// nothing: what follows the mark in the same burst is text, and the real end types nothing.
TEST(TerminalKeys, PasteIsTextNeverKeys) {
    const std::string space = "down 20, up 20";
    const DecodeCase cases[] = {
        {"Letters", {"\x1b[200~ab\x1b[201~"}, "down 41, up 41, down 42, up 42"},
        {"LineEndIsABlank", {"\x1b[200~\r\n\x1b[201~"}, "down 20, up 20, down 20, up 20"},
        {"KeySequencesAreText",
         {"\x1b[200~\x1b[D\x1b[24~\x1b[201~"},
         "down 20, up 20, down DB, up DB, down 44 S, up 44 S, down 20, up 20, down DB, up DB, "
         "down 32, up 32, down 34, up 34, down C0 S, up C0 S"},
        {"C1ControlIsABlank", {"\x1b[200~\xc2\x9b\x1b[201~"}, "down 20, up 20"},
        {"EndMarkCutInPieces",
         {"\x1b[200~a\x1b[2", "01", "~", "", "\r"},
         "down 41, up 41, down 0D, up 0D"},
        {"AccentCutAtTheEnd", {"\x1b[200~\xc3", "\xa1\x1b[201~"}, "down E7/225, up E7/225"},
        {"KeyAfterThePaste",
         {"\x1b[200~x\x1b[201~", "", "\x1b[24~"},
         "down 58, up 58, down 7B, up 7B"},
        {"KeyInTheBurstOfTheEndIsText", {"\x1b[200~x\x1b[201~\r"}, "down 58, up 58, " + space},
        {"PastedEndMarkPressesNothing",
         {"\x1b[200~a\x1b[201~\r", "\x1b[Ab\x1b[201~", "", "\r"},
         "down 41, up 41, " + space + ", " + space +
             ", down DB, up DB, down 41 S, up 41 S, down 42, up 42, down 0D, up 0D"},
        {"UnendedPasteStaysText", {"\x1b[200~\r"}, "down 20, up 20"},
        {"EndMarkCutByATimeout",
         {"\x1b[200~a\x1b[2", "", "01~", "", "\r"},
         "down 41, up 41, down 0D, up 0D"},
    };
    for (const DecodeCase& c : cases) {
        EXPECT_EQ(Decode(c.feeds, false), c.expected) << c.name;
    }
}

// A sequence longer than any key is dropped to its final byte, and what follows is read as
// usual; 8 MB of parameters fed as a terminal sends them are read in linear time.
TEST(TerminalKeys, OverlongSequenceIsDropped) {
    plat::term::KeyDecoder d;
    d.Feed("\x1b[");
    const std::string digits(4096, '7');
    for (int i = 0; i < 2048; ++i) d.Feed(digits);
    EXPECT_FALSE(d.Waiting());
    d.Feed("~a\x1bO");
    d.Feed(std::string(100, '1') + "Pb");
    d.Timeout();
    EXPECT_EQ(Describe(d.Take()), "down 41, up 41, down 42, up 42");
}

TEST(TerminalKeys, RepliesToTheStartUpQueries) {
    plat::term::KeyDecoder d;
    d.Feed("\x1b[?62;22c");
    EXPECT_TRUE(d.AttributesReplied());
    EXPECT_FALSE(d.KittyReplied());
    d.Feed("\x1b[?31u");
    EXPECT_TRUE(d.KittyReplied());
    EXPECT_EQ(Describe(d.Take()), "");
}

}  // namespace
