// The speech history: a ring of the last things said, recorded where texts, spellings and
// prompts are spoken, and said again by the history's keys without being recorded anew.
#include "comforts/speech_history.h"

#include <cstdio>

#include "crt/crt.h"
#include "speech/prompt_texts.h"
#include "speech/speech.h"
#include "speech/time_speech.h"

namespace {

SpokenEntry MakeEntry(SpokenKind kind, const std::string& said) {
    SpokenEntry entry;
    entry.kind = kind;
    entry.text = said;
    // A screen row is read as its 80 columns; its trailing blanks are nothing heard, and would
    // only follow a copy of the entry to the clipboard. Inner blanks stay.
    if (kind == SpokenKind::Text) entry.text.erase(entry.text.find_last_not_of(' ') + 1);
    if (kind == SpokenKind::Prompt) {
        entry.prompt = said;
        entry.text = PromptText(said);
    }
    return entry;
}

void Record(SpokenEntry entry) {
    SpeechHistory& h = TheSpeechHistory();
    if (entry.text.empty()) return;
    const std::size_t at = (h.first + h.count) % kSpeechHistoryCapacity;
    h.entries[at] = std::move(entry);
    if (h.count < kSpeechHistoryCapacity) {
        ++h.count;
    } else {
        h.first = (h.first + 1) % kSpeechHistoryCapacity;
    }
    h.heard = h.count - 1;
}

void SayTimeOrDate(const SpokenEntry& entry) {
    unsigned a = 0, b = 0, c = 0;
    if (entry.kind == SpokenKind::Time && std::sscanf(entry.text.c_str(), "%u:%u", &a, &b) == 2)
        SpeakTime(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b));
    if (entry.kind == SpokenKind::Date &&
        std::sscanf(entry.text.c_str(), "%u/%u/%u", &a, &b, &c) == 3)
        SpeakDate(static_cast<std::uint16_t>(a), static_cast<std::uint16_t>(b),
                  static_cast<std::uint16_t>(c));
}

void Say(const SpokenEntry& entry) {
    SpeechHistory& h = TheSpeechHistory();
    h.replaying = true;
    switch (entry.kind) {
        case SpokenKind::Text:
            SpeakText(entry.text);
            break;
        case SpokenKind::Spelling:
            SpellText(entry.text);
            break;
        case SpokenKind::Prompt:
            SpeakPrompt(entry.prompt);
            break;
        case SpokenKind::Time:
        case SpokenKind::Date:
            SayTimeOrDate(entry);
            break;
    }
    h.replaying = false;
}

// Steps to the entry `fromOldest` and says it, or beeps when there is none.
void SayEntry(std::size_t fromOldest) {
    const SpokenEntry* entry = SpokenEntryAt(fromOldest);
    if (!entry) {
        PlayBeep();
        return;
    }
    TheSpeechHistory().heard = fromOldest;
    Say(*entry);
}

}  // namespace

SpeechHistory& TheSpeechHistory() {
    static SpeechHistory history;
    return history;
}

void RecordSaid(SpokenKind kind, const std::string& said) {
    if (!TheSpeechHistory().replaying) Record(MakeEntry(kind, said));
}

const SpokenEntry* SpokenEntryAt(std::size_t fromOldest) {
    const SpeechHistory& h = TheSpeechHistory();
    if (fromOldest >= h.count) return nullptr;
    return &h.entries[(h.first + fromOldest) % kSpeechHistoryCapacity];
}

void RepeatLastSpoken() {
    const SpeechHistory& h = TheSpeechHistory();
    SayEntry(h.count == 0 ? 0 : h.count - 1);
}

void StepBackInHistory() {
    const SpeechHistory& h = TheSpeechHistory();
    SayEntry(h.count == 0 || h.heard == 0 ? h.count : h.heard - 1);
}

void StepForwardInHistory() {
    SayEntry(TheSpeechHistory().heard + 1);
}

void CopyHeardEntry() {
    const SpokenEntry* entry = SpokenEntryAt(TheSpeechHistory().heard);
    if (!entry) {
        PlayBeep();
        return;
    }
    CopyToClipboard(entry->text.c_str());
    PlayClick();
}
