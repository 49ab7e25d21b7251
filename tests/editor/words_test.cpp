// The word rules of the line editor that need no sound: which words are spelled, and which word
// F12 opens.
#include <gtest/gtest.h>

#include "speech/line_editor_state.h"

namespace {

TEST(LineEditorWordsTest, WordsOfConsonantsOnlyAreSpelled) {
    struct Case {
        const char* word;
        bool hasNonConsonant;
    };
    for (const Case& c :
         {Case{"CPF", false}, Case{"cpf", false}, Case{"BCDFGHJKLMNPQRSTVXZ", false},
          Case{"de", true}, Case{"W", true}, Case{"y", true}, Case{"SP1", true}, Case{"\xC7", true},
          Case{"", false}}) {
        EXPECT_EQ(HasNonConsonant(c.word), c.hasNonConsonant) << c.word;
    }
}

LineEditor EditorOn(const std::string& text, int cursor) {
    LineEditor e;
    e.length = 40;
    e.line = text;
    e.line.resize(40, ' ');
    e.cursor = cursor;
    return e;
}

TEST(LineEditorWordsTest, LinkWordIsTheRunAroundTheCursorWithoutItsMarks) {
    struct Case {
        std::string line;
        int cursor;
        const char* word;
    };
    const Case cases[] = {
        {"veja (www.casa.br) hoje", 10, "www.casa.br)"},  // the closing mark stays
        {"veja (www.casa.br) hoje", 19, "www.casa.br)"},  // on the blank right after the word
        {"veja (www.casa.br) hoje", 1, "veja"},
        {"veja  hoje", 6, ""},  // blank after a blank
        {"_\"<nota.txt>=", 3, "nota.txt"},
        {"--.__", 2, ""},
        {std::string(35, ' ') + "a.exe", 41, "a.exe"},  // after the line's last position
        {"", 1, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LinkWordAtCursor(EditorOn(c.line, c.cursor)), c.word)
            << c.line << " at " << c.cursor;
    }
}

}  // namespace
