// Screen review's own pieces, shared by the files of review/: the review position and search
// text, the reading of the screen, the moves and the search. Only review/ and its tests include
// this header; everyone else calls ScreenReview (screen_review.h).
#pragma once
#include <cstdint>
#include <string>

constexpr int kReviewColumns = 80;  // the review works on a fixed width
constexpr int kReviewRows = 25;     // ScreenRows
// Longer than a row, a search text could never be found; typing stops there.
constexpr std::size_t kSearchTextCapacity = kReviewColumns;

struct ScreenReviewState {
    int ReviewRow = 1;                  // 1..kReviewRows once corrected
    int ReviewColumn = 1;               // 1..81; 81 is one past the last column
    int savedColumn = 1, savedRow = 1;  // the console cursor when review began
    int fieldStart = 1, fieldEnd = 0;   // the last FindField
    std::string SearchText;             // lives for the whole process, across reviews
};

// The review's state; lives for the whole process.
ScreenReviewState& TheReview();

// ---- the screen as review sees it (review/reading.cpp) ----
// A space and 0 for any cell outside the 80 by 25 grid, so column 81 never reads past a row.
std::uint8_t ReviewCharAt(int column, int row);
std::uint8_t ReviewAttrAt(int column, int row);
bool IsReviewWordChar(std::uint8_t c);
bool IsReviewConsonant(std::uint8_t c);
bool IsFieldSeparator(std::uint8_t c);
// The row's bytes from column `from` to column `to` (both within 1..80).
std::string ReviewRowText(int row, int from, int to);

// ---- reading (review/reading.cpp) ----
void FindField();
void MoveToLineEnd();
void SpeakNextWord();
void SpeakRegion(int firstRow, int firstColumn, int lastRow, int lastColumn, bool restore);
// A two-letter command ("IT" .. "FC"); `first` is the letter already read, the second key is
// read here.
void ReadingCommand(std::uint8_t first);
// The reading of a pair already upper-cased, with L read as T; false when there is none.
bool RunReading(char from, char extent);
void SpeakReviewRow();  // the review row, as "TL"

// ---- moves (review/moves.cpp) ----
void PreviousWord();
void NextWord();
void FirstLetter();
void LastLetter();
void GoToRowAndColumn();
void SpeakPosition();

// ---- search and copy (review/search.cpp) ----
void AskAndSearch();
void SearchAgain();
void CopyScreen();

// ---- key help (review/review_help.cpp) ----
struct KeyDescription;
// What a key does in screen review, as key help says it.
KeyDescription DescribeReviewKey(bool extended, std::uint8_t code);

// ---- feedback (review/screen_review.cpp) ----
void ErrorSignal();  // beep, click, beep
