#include "review/screen_review.h"

// Review mode is not built yet: entering it returns at once, leaving the line editor as it was.
void ScreenReview() {}

void StartTelamiroUnit() {}
