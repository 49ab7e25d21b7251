// The speech history: the last things said (texts, spelled words, prompts), oldest first, so
// that the user can hear again what was just said, step back and forward through it, and copy
// the entry heard to the clipboard.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>

#include "speech/extensions.h"

constexpr std::size_t kSpeechHistoryCapacity = 100;

// A time or a date is said again from the recordings.
struct SpokenEntry {
    SpokenKind kind = SpokenKind::Text;
    std::string text;    // what was said; for a prompt, its text (its name when none is known)
    std::string prompt;  // a prompt's name, which says it again by its recording
};

struct SpeechHistory {
    SpokenEntry entries[kSpeechHistoryCapacity];  // a ring: `first` is the oldest
    std::size_t first = 0;
    std::size_t count = 0;
    std::size_t heard = 0;  // 0 .. count - 1 from the oldest: the entry last stepped to
    bool replaying = false;
};
// Owned by this module for the whole process.
SpeechHistory& TheSpeechHistory();

// The listener to what is said: records it, unless the history itself is saying an entry again.
void RecordSaid(SpokenKind kind, const std::string& said);

// The entry `fromOldest` places after the oldest (nullptr beyond the end).
const SpokenEntry* SpokenEntryAt(std::size_t fromOldest);

// The keys: each says an entry; with nothing to say (an empty history, or a step beyond either
// end) they beep.
void RepeatLastSpoken();
void StepBackInHistory();
void StepForwardInHistory();
// The entry heard last (the newest until the user steps) goes to the clipboard; a click says so.
void CopyHeardEntry();
