// The unit start of the comforts: fills the speech services' seam (speech/extensions.h) with the
// speech history, the punctuation levels, the echo modes, key help and the preferences.
#pragma once

void StartComfortsUnit();
