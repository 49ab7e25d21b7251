// Screen review: a modal loop that lets the user explore the whole console screen by voice
// without changing it. Returns when the user presses Esc; the console cursor is put back.
#pragma once

void ScreenReview();
void StartTelamiroUnit();
