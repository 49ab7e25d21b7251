// Screen review: the modal loop and its key table. The review position moves over the screen
// independently of where the program writes; the console cursor follows it while review lasts
// and is put back on Esc. Nothing here writes to the screen.
#include "review/screen_review.h"

#include "braille/braille_display.h"
#include "crt/crt.h"
#include "platform/window/keys.h"
#include "review/review.h"
#include "speech/extensions.h"
#include "speech/speech.h"
#include "speech/startup.h"

namespace {

constexpr std::uint8_t kEsc = 27;

struct ReviewKey {
    bool extended = false;  // a pair 0, code
    std::uint8_t code = 0;
};

ReviewKey ReadReviewKey() {
    ReviewKey key;
    key.code = ReadKeyCode();
    if (key.code == 0) {
        key.extended = true;
        key.code = ReadKeyCode();
    }
    return key;
}

bool IsEsc(const ReviewKey& key) {
    return !key.extended && key.code == kEsc;
}

bool IsAsciiLetter(std::uint8_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// A move beyond the screen: beep, and throw away the keys waiting, so that a held key does not
// run on against the edge.
void BeepAndDiscardKeys() {
    PlayBeep();
    while (KeyAvailable()) ReadKeyCode();
}

void CorrectReviewPosition() {
    ScreenReviewState& r = TheReview();
    if (r.ReviewColumn < 1) {
        r.ReviewColumn = 1;
        BeepAndDiscardKeys();
    }
    if (r.ReviewColumn > kReviewColumns + 1) {
        r.ReviewColumn = kReviewColumns;
        BeepAndDiscardKeys();
    }
    if (r.ReviewRow < 1) {
        r.ReviewRow = 1;
        BeepAndDiscardKeys();
    }
    if (r.ReviewRow > kReviewRows) {
        r.ReviewRow = kReviewRows;
        BeepAndDiscardKeys();
    }
}

void NextRow() {
    ScreenReviewState& r = TheReview();
    ++r.ReviewRow;
    r.ReviewColumn = 1;
    PlayClick();
}

void FieldForward() {
    ScreenReviewState& r = TheReview();
    FindField();
    r.ReviewColumn = r.fieldEnd + 2;
    if (r.ReviewColumn <= kReviewColumns) {
        PlayClick();
    } else {
        MoveToLineEnd();
    }
}

void FieldBack() {
    ScreenReviewState& r = TheReview();
    FindField();
    r.ReviewColumn = r.fieldStart - 2;
    PlayClick();
}

void CharacterLeft() {
    ScreenReviewState& r = TheReview();
    if (r.ReviewColumn > 1) {
        SpeakCharacter(ReviewCharAt(r.ReviewColumn - 1, r.ReviewRow));
    } else {
        PlayBeep();
    }
    --r.ReviewColumn;
}

// The position moves before the character is said, so that a Braille display shows the move at
// once rather than after the sound.
void CharacterRight() {
    ScreenReviewState& r = TheReview();
    const int column = r.ReviewColumn++;
    if (column <= kReviewColumns + 1) {
        SpeakCharacter(ReviewCharAt(column, r.ReviewRow));  // a space at column 81
    } else {
        PlayBeep();
    }
}

// A routing key of the Braille display: the position goes to the cell it points at, which is
// said.
void RouteReview() {
    ScreenReviewState& r = TheReview();
    int row = 0, column = 0;
    if (!braille::TakeRoutedPosition(row, column)) return;
    r.ReviewRow = row;
    r.ReviewColumn = column;
    SpeakCharacter(ReviewCharAt(column, row));
}

void RowUp() {
    ScreenReviewState& r = TheReview();
    --r.ReviewRow;
    r.ReviewColumn = 1;
    if (r.ReviewRow >= 1) {
        SpeakReviewRow();
    } else {
        PlayBeep();
        r.ReviewRow = 1;
    }
}

void RowDown() {
    ScreenReviewState& r = TheReview();
    NextRow();
    if (r.ReviewRow <= kReviewRows) {
        SpeakReviewRow();
    } else {
        PlayBeep();
        r.ReviewRow = kReviewRows;
    }
}

void GoToRow(int row) {
    ScreenReviewState& r = TheReview();
    r.ReviewRow = row;
    r.ReviewColumn = 1;
    SpeakReviewRow();
}

void FirstRow() {
    GoToRow(1);
}

void LastRow() {
    GoToRow(kReviewRows);
}

void RowStart() {
    TheReview().ReviewColumn = 1;
}

void SpeakField() {
    RunReading('T', 'C');
}

// F1. With an external voice a key already waiting means the user is moving on: the word is not
// handed to the engine at all.
void NextWordSpoken() {
    ScreenReviewState& r = TheReview();
    if (!(KeyAvailable() && SpeechSettings().VoiceEngineActive)) SpeakNextWord();
    if (r.ReviewColumn >= kReviewColumns) {
        PlayClick();
        MoveToLineEnd();
    }
}

struct KeyCommand {
    bool extended;  // a pair 0, code
    std::uint8_t code;
    void (*run)();
};

// Letters (two-letter reading commands) and Esc are handled by the loop itself.
constexpr KeyCommand kKeyTable[] = {
    {false, 32, SpeakReviewRow},                      // Space
    {false, 13, NextRow},                             // Enter: nothing spoken
    {false, 9, FieldForward},                         // Tab
    {true, 15, FieldBack},                            // Shift+Tab
    {false, 8, CharacterLeft},                        // Backspace
    {true, 75, CharacterLeft},                        // Left
    {true, 77, CharacterRight},                       // Right
    {true, 72, RowUp},                                // Up
    {true, 80, RowDown},                              // Down
    {true, 73, FirstRow},                             // Page Up
    {true, 81, LastRow},                              // Page Down
    {true, 71, RowStart},                             // Home
    {true, 79, MoveToLineEnd},                        // End
    {true, 115, PreviousWord},                        // Ctrl+Left
    {true, 116, NextWord},                            // Ctrl+Right
    {true, 132, FirstLetter},                         // Ctrl+Page Up
    {true, 118, LastLetter},                          // Ctrl+Page Down
    {true, 59, NextWordSpoken},                       // F1
    {true, 94, SpeakField},                           // Ctrl+F1
    {true, 63, AskAndSearch},                         // F5
    {true, 98, SearchAgain},                          // Ctrl+F5
    {true, 64, GoToRowAndColumn},                     // F6
    {false, 3, CopyScreen},                           // Ctrl+C
    {false, 11, SpeakPosition},                       // Ctrl+K
    {false, 12, SpeakPosition},                       // Ctrl+L
    {true, braille::kBrailleRouteCode, RouteReview},  // a routing key of a Braille display
};

void RunReviewKey(const ReviewKey& key) {
    if (IsEsc(key)) return;
    for (const KeyCommand& command : kKeyTable) {
        if (command.extended == key.extended && command.code == key.code) {
            command.run();
            return;
        }
    }
    if (!key.extended && IsAsciiLetter(key.code)) {
        ReadingCommand(key.code);
    } else {
        ErrorSignal();
    }
}

}  // namespace

ScreenReviewState& TheReview() {
    static ScreenReviewState state;
    return state;
}

void ErrorSignal() {
    PlayBeep();
    PlayClick();
    PlayBeep();
}

void ScreenReview() {
    ScreenReviewState& r = TheReview();
    PlayBeep();
    r.ReviewRow = r.savedRow = CursorRow();
    r.ReviewColumn = r.savedColumn = CursorColumn();
    braille::FollowReview(&r.ReviewRow, &r.ReviewColumn);
    ReviewKey key;
    do {
        MoveCursor(r.ReviewColumn, r.ReviewRow);  // the console shows column 81 as 80
        key = ReadReviewKey();
        const bool shift = plat::KeyHeld(plat::kKeyShift);
        if (TakeExtensionKey(key.extended, key.code, shift, DescribeReviewKey)) {
            key = ReviewKey{};  // taken, also an Esc that turned key help off: review goes on
            continue;
        }
        RunReviewKey(key);
        CorrectReviewPosition();
    } while (!IsEsc(key));
    braille::EndReview();
    PlayBeep();
    PlayBeep();
    MoveCursor(r.savedColumn, r.savedRow);
}

// The search text is the only state that outlives a review; it starts empty.
void StartTelamiroUnit() {
    TheReview() = ScreenReviewState{};
}
