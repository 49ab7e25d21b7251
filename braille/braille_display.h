// The console on a refreshable Braille display. The display shows the line editor's field
// around its cursor while a program asks a question, the review position's row during screen
// review, and otherwise the row of the console's cursor; it follows every change from the
// console's message pump. Its keys: routing keys move the editor's cursor or the review
// position, panning keys move along the row and on to the next or previous one, line keys move
// as review's row keys, and its Braille keys type through the chord keyboard.
//
// The line editor and screen review say where the focus is by handing over their own state,
// which the display reads as it changes, and take a routing key as the key code 0,
// kBrailleRouteCode, asking TakeRoutedPosition where it points.
#pragma once
#include <cstdint>
#include <string>

namespace braille {

// After a 0 in the key queue: a routing key of the display asked for a position. Below 32, so
// that a program reading plain lines takes it for no character.
constexpr std::uint8_t kBrailleRouteCode = 1;

// The line editor's field at `row` and `column` of the screen: its line (all its positions) and
// its cursor (1 .. size + 1); both must live until EndField. What the row holds before the
// field (the question's prompt) is shown on the same line before it.
void FollowField(const std::string* line, const int* cursor, int row, int column = 1);
void EndField();
// Screen review's position (row and column, read as they change) until EndReview.
void FollowReview(const int* row, const int* column);
void EndReview();

// The position the last routing key asked for: in the field, a position of its line; in
// review, a row and a column. False when none is waiting.
bool TakeRoutedPosition(int& row, int& position);

// A notice just said aloud, shown on the display for the time [BRAILLE] AVISOS sets, until a
// key changes what the display shows (panning reads a long one).
void FlashNotice(const std::string& text);

// Unit start: reads [BRAILLE] of KELMAR.INI and hooks the display into the console.
void StartBrailleUnit();

}  // namespace braille
