// The line editor's own state and the pieces its files share. Positions in the line count from
// 1, as the user hears them; position L + 1 is just after the last one.
#pragma once
#include <cstdint>
#include <string>

constexpr int kLongestEditedLine = 2048;

struct LineEditor {
    std::string line;          // always exactly `length` bytes: the text filled with blanks
    std::string startingCopy;  // the line as the call received it, for Ctrl+U
    int length = 0;            // L
    int column = 1, row = 1;   // where the field starts on the screen
    int width = 0;             // positions shown on the screen
    int cursor = 1;            // 1 .. L + 1
    int first = 1;             // the first position shown
    bool firstKey = true;      // until the first key of the call has been handled
    int anchor = 0, end = 0;   // the marked span's ends; 0 is unset
    bool shift = false;        // Shift was held with the key being handled
    bool ended = false;
    std::uint8_t resultKey = 0;
};

// The one editor of the process; each call of EditSpokenLine starts it afresh.
LineEditor& TheLineEditor();

// ---- the line (speech/line_editor.cpp) ----
// The character at a position; a blank outside 1 .. L.
std::uint8_t CharAt(const LineEditor& e, int position);
// 1 + the position of the last non-blank character (1 when the line is blank).
int AfterLastNonBlank(const LineEditor& e);
std::string LineWithoutTrailingBlanks(const LineEditor& e);
bool SelectionSet(const LineEditor& e);
void ShowLine(LineEditor& e);
void ShowPositions(LineEditor& e);

// ---- key actions (speech/line_editor_keys.cpp) ----
void DoExtendedKey(LineEditor& e, std::uint8_t n);
void DoOrdinaryKey(LineEditor& e, std::uint8_t c);
void DeleteCharacter(LineEditor& e, bool withPrompt);

// ---- key help (speech/line_editor_help.cpp) ----
struct KeyDescription;
// What a key does in the line editor, as key help says it.
KeyDescription DescribeEditorKey(bool extended, std::uint8_t code);
// The letters and digits that end just before the cursor.
std::string WordBeforeCursor(const LineEditor& e);

// ---- words (speech/line_editor_words.cpp) ----
void MoveToNextWord(LineEditor& e);
void MoveToPreviousWord(LineEditor& e);
void SpeakWordAtCursor(LineEditor& e);
bool HasNonConsonant(const std::string& word);
// The word of non-blank characters around the cursor, stripped of leading and trailing
// " ( * - . < = > [ _ { characters.
std::string LinkWordAtCursor(const LineEditor& e);
void DeleteWordAtCursor(LineEditor& e);
