// Reading the screen: the cells as review sees them, fields, words and ranges of the screen, and
// the two-letter reading commands.
#include <algorithm>
#include <string>
#include <string_view>

#include "crt/crt.h"
#include "review/review.h"
#include "speech/speech.h"
#include "speech/startup.h"

namespace {

constexpr std::size_t kRepeatsKept = 3;  // a line of dashes is read as three of them

bool InsideGrid(int column, int row) {
    return column >= 1 && column <= kReviewColumns && row >= 1 && row <= kReviewRows;
}

bool IsAsciiLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Belongs to the field around a cell whose attribute is `attr`.
bool InField(int column, int row, std::uint8_t attr) {
    return ReviewAttrAt(column, row) == attr && !IsFieldSeparator(ReviewCharAt(column, row));
}

bool BlankAt(int column, int row) {
    return ReviewCharAt(column, row) == ' ';
}

// Takes the word starting at the review column into `word`; the column moves past it and the
// console cursor follows each byte, so that a sighted helper sees where the reading is.
void TakeWord(std::string& word) {
    ScreenReviewState& r = TheReview();
    do {
        word += static_cast<char>(ReviewCharAt(r.ReviewColumn, r.ReviewRow));
        MoveCursor(r.ReviewColumn, r.ReviewRow);
        ++r.ReviewColumn;
    } while (r.ReviewColumn <= kReviewColumns &&
             IsReviewWordChar(ReviewCharAt(r.ReviewColumn, r.ReviewRow)));
}

// A symbol standing alone takes the run of equal bytes after it, of which three are kept.
void TakeRepeats(std::string& word) {
    ScreenReviewState& r = TheReview();
    const char symbol = word[0];
    while (r.ReviewColumn <= kReviewColumns &&
           ReviewCharAt(r.ReviewColumn, r.ReviewRow) == static_cast<std::uint8_t>(symbol)) {
        if (word.size() < kRepeatsKept) word += symbol;
        ++r.ReviewColumn;
    }
}

bool AllConsonants(const std::string& word) {
    return std::all_of(word.begin(), word.end(),
                       [](char c) { return IsReviewConsonant(static_cast<std::uint8_t>(c)); });
}

void SkipBlanksUpTo(int endColumn) {
    ScreenReviewState& r = TheReview();
    while (r.ReviewColumn <= endColumn && BlankAt(r.ReviewColumn, r.ReviewRow)) ++r.ReviewColumn;
}

// One row of a region with the diphone voice: word by word, stopping when a key waits. Blanks
// are skipped before each word as well, so that a range starting on a blank never reads a word
// that lies wholly past its end.
void ReadRowByWords(int endColumn) {
    ScreenReviewState& r = TheReview();
    for (;;) {
        SkipBlanksUpTo(endColumn);
        if (r.ReviewColumn > endColumn || KeyAvailable()) return;
        SpeakNextWord();
    }
}

// With an external voice the row goes whole, and the engine reads it at its own pace.
void ReadRowWithVoice(int endColumn) {
    ScreenReviewState& r = TheReview();
    if (r.ReviewColumn > endColumn) return;
    SpeakText(ReviewRowText(r.ReviewRow, std::max(r.ReviewColumn, 1), endColumn));
}

}  // namespace

std::uint8_t ReviewCharAt(int column, int row) {
    return InsideGrid(column, row) ? ScreenCharAt(column, row) : ' ';
}

std::uint8_t ReviewAttrAt(int column, int row) {
    return InsideGrid(column, row) ? ScreenAttrAt(column, row) : 0;
}

bool IsReviewWordChar(std::uint8_t c) {
    if (c < 128) return IsAsciiLetter(c) || (c >= '0' && c <= '9');
    // À Á Â Ã Ç É Ê Í Ñ Ó Ô Õ Ú; their small letters lie 32 above.
    static constexpr std::string_view kAccented =
        "\xC0\xC1\xC2\xC3\xC7\xC9\xCA\xCD\xD1\xD3\xD4\xD5\xDA";
    const std::uint8_t capital = c >= 224 ? static_cast<std::uint8_t>(c - 32) : c;
    return capital >= 192 && kAccented.find(static_cast<char>(capital)) != std::string_view::npos;
}

bool IsReviewConsonant(std::uint8_t c) {
    static constexpr std::string_view kVowels = "AEIOUaeiou";
    return IsAsciiLetter(c) && kVowels.find(static_cast<char>(c)) == std::string_view::npos;
}

bool IsFieldSeparator(std::uint8_t c) {
    return c == '!' || c == ':' || c == '?' || c == '|' || (c >= 176 && c <= 223);
}

std::string ReviewRowText(int row, int from, int to) {
    std::string text;
    for (int column = from; column <= to; ++column)
        text += static_cast<char>(ReviewCharAt(column, row));
    return text;
}

void FindField() {
    ScreenReviewState& r = TheReview();
    const int row = r.ReviewRow, column = r.ReviewColumn;
    const std::uint8_t attr = ReviewAttrAt(column, row);
    if (!InField(column, row, attr)) {
        r.fieldStart = column + 1;  // an empty field, which a reading answers with a beep
        r.fieldEnd = column - 1;
        return;
    }
    r.fieldStart = column;
    while (r.fieldStart > 1 && InField(r.fieldStart - 1, row, attr)) --r.fieldStart;
    r.fieldEnd = column;
    while (r.fieldEnd < kReviewColumns && InField(r.fieldEnd + 1, row, attr)) ++r.fieldEnd;
}

void MoveToLineEnd() {
    ScreenReviewState& r = TheReview();
    int last = kReviewColumns;
    while (last >= 1 && BlankAt(last, r.ReviewRow)) --last;
    r.ReviewColumn = last + 1;
}

void SpeakNextWord() {
    ScreenReviewState& r = TheReview();
    while (BlankAt(r.ReviewColumn, r.ReviewRow) && r.ReviewColumn < kReviewColumns)
        ++r.ReviewColumn;
    if (BlankAt(r.ReviewColumn, r.ReviewRow)) return;  // the rest of the row is blank
    std::string word;
    TakeWord(word);
    if (word.size() == 1) {
        TakeRepeats(word);
        SpeakText(word);
    } else if (AllConsonants(word)) {
        SpellText(word);  // no vowel, digit or accent: an abbreviation, said letter by letter
    } else {
        SpeakText(word);
    }
}

void SpeakRegion(int firstRow, int firstColumn, int lastRow, int lastColumn, bool restore) {
    ScreenReviewState& r = TheReview();
    if (firstRow == lastRow && lastColumn < firstColumn) {
        PlayBeep();
        return;
    }
    const int savedRow = r.ReviewRow, savedColumn = r.ReviewColumn;
    r.ReviewColumn = firstColumn;
    const bool withVoice = SpeechSettings().VoiceEngineActive;
    for (int row = firstRow; row <= lastRow; ++row) {
        r.ReviewRow = row;
        const int endColumn = row == lastRow ? lastColumn : kReviewColumns;
        if (withVoice) {
            ReadRowWithVoice(endColumn);
        } else {
            ReadRowByWords(endColumn);
        }
        if (KeyAvailable()) break;  // the position stays where the reading stopped
        r.ReviewColumn = 1;
        PlayClick();
    }
    SpeechBusy();
    if (lastColumn >= kReviewColumns) MoveToLineEnd();
    if (restore) {
        r.ReviewRow = savedRow;
        r.ReviewColumn = savedColumn;
    }
}

bool RunReading(char from, char extent) {
    ScreenReviewState& r = TheReview();
    const int row = r.ReviewRow, column = r.ReviewColumn;
    FindField();
    const std::string pair{from, extent};
    if (pair == "IT") {
        SpeakRegion(1, 1, row, column - 1, false);
    } else if (pair == "IL") {
        SpeakRegion(row, 1, row, column - 1, true);
    } else if (pair == "IC") {
        SpeakRegion(row, r.fieldStart, row, column, true);
    } else if (pair == "TT") {
        SpeakRegion(1, 1, kReviewRows, kReviewColumns, false);
    } else if (pair == "TL") {
        SpeakRegion(row, 1, row, kReviewColumns, true);
    } else if (pair == "TC") {
        SpeakRegion(row, r.fieldStart, row, r.fieldEnd, true);
    } else if (pair == "FT") {
        SpeakRegion(row, column, kReviewRows, kReviewColumns, false);
    } else if (pair == "FL") {
        SpeakRegion(row, column, row, kReviewColumns, true);
    } else if (pair == "FC") {
        SpeakRegion(row, column, row, r.fieldEnd, true);
    } else {
        return false;
    }
    return true;
}

void SpeakReviewRow() {
    RunReading('T', 'L');
}

void ReadingCommand(std::uint8_t first) {
    char from = UpperCaseLatin1(std::string(1, static_cast<char>(first)))[0];
    if (from == 'L') from = 'T';
    std::uint8_t second = ReadKeyCode();
    const bool extended = second == 0;
    if (extended) second = ReadKeyCode();  // taken whole, so its code is not run as a command
    const char extent = UpperCaseLatin1(std::string(1, static_cast<char>(second)))[0];
    if (extended || (extent != 'C' && extent != 'L' && extent != 'T') || !RunReading(from, extent))
        ErrorSignal();
}
