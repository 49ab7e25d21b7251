// Moving the review position without reading: word by word, to the first or last letter of the
// screen, to a row and column typed as four digits; and saying where the position is.
#include <string>

#include "crt/crt.h"
#include "review/review.h"
#include "speech/speech.h"

namespace {

bool IsAsciiLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

bool BlankAt(int column) {
    return ReviewCharAt(column, TheReview().ReviewRow) == ' ';
}

// Moves to the first letter met scanning the rows in the given direction, each row in the same
// direction; false when the screen has none.
bool MoveToLetter(bool forward) {
    ScreenReviewState& r = TheReview();
    const int step = forward ? 1 : -1;
    const int firstRow = forward ? 1 : kReviewRows;
    const int firstColumn = forward ? 1 : kReviewColumns;
    for (int row = firstRow; row >= 1 && row <= kReviewRows; row += step) {
        for (int column = firstColumn; column >= 1 && column <= kReviewColumns; column += step) {
            if (!IsAsciiLetter(ReviewCharAt(column, row))) continue;
            r.ReviewRow = row;
            r.ReviewColumn = column;
            return true;
        }
    }
    return false;
}

// One digit key of F6, spoken; -1 for any other key (an extended key is taken whole).
int ReadDigitKey() {
    std::uint8_t code = ReadKeyCode();
    if (code == 0) {
        ReadKeyCode();
        return -1;
    }
    if (code < '0' || code > '9') return -1;
    SpeakCharacter(code);
    return code - '0';
}

}  // namespace

void PreviousWord() {
    ScreenReviewState& r = TheReview();
    --r.ReviewColumn;
    while (r.ReviewColumn >= 1 && BlankAt(r.ReviewColumn)) --r.ReviewColumn;
    if (r.ReviewColumn < 1) {
        PlayBeep();  // nothing but blanks to the left
        r.ReviewColumn = 1;
        return;
    }
    while (r.ReviewColumn >= 1 && !BlankAt(r.ReviewColumn)) --r.ReviewColumn;
    if (r.ReviewColumn < 1) {
        PlayBeep();  // the word starts the row
    } else {
        PlayClick();
    }
    ++r.ReviewColumn;
}

void NextWord() {
    ScreenReviewState& r = TheReview();
    while (r.ReviewColumn <= kReviewColumns && !BlankAt(r.ReviewColumn)) ++r.ReviewColumn;
    while (r.ReviewColumn <= kReviewColumns && BlankAt(r.ReviewColumn)) ++r.ReviewColumn;
    if (r.ReviewColumn > kReviewColumns) {
        PlayBeep();  // no word further right
        MoveToLineEnd();
    } else {
        PlayClick();
    }
}

void FirstLetter() {
    MoveToLetter(true);
    SpeakReviewRow();
}

void LastLetter() {
    MoveToLetter(false);
    SpeakReviewRow();
}

void GoToRowAndColumn() {
    SpeakText("Entre linha e coluna");
    int digits[4];
    for (int& digit : digits) {
        digit = ReadDigitKey();
        if (digit < 0) {
            PlayBeep();
            PlayBeep();
            return;
        }
    }
    ScreenReviewState& r = TheReview();
    r.ReviewRow = 10 * digits[0] + digits[1];  // out of range: corrected by the main loop
    r.ReviewColumn = 10 * digits[2] + digits[3];
}

void SpeakPosition() {
    const ScreenReviewState& r = TheReview();
    SpeakText(std::to_string(r.ReviewRow) + " " + std::to_string(r.ReviewColumn));
}
