// Words in the line editor: moving by words, saying the word at the cursor, the word to open
// with F12, and deleting a word. Letters here are A to Z, a to z and every byte from 128 on.
#include <string>

#include "speech/line_editor_state.h"
#include "speech/links.h"
#include "speech/speech.h"
#include "text/sign_names.h"

namespace {

// Past either end of the line the word moves see one blank and then this stop mark.
constexpr int kStopMark = -1;

bool IsDigit(int c) {
    return c >= '0' && c <= '9';
}

bool IsWordLetter(int c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c >= 128;
}

// The character at a position as the word moves see it.
int SeenAt(const LineEditor& e, int position) {
    if (position < 0 || position > e.length + 1) return kStopMark;
    return CharAt(e, position);
}

std::string LineSpan(const LineEditor& e, int from, int to) {
    return e.line.substr(static_cast<std::size_t>(from - 1), static_cast<std::size_t>(to - from));
}

// The end of the run of characters from `from` that pass the test.
template <typename Test>
int RunEnd(const LineEditor& e, int from, Test test) {
    while (from <= e.length && test(CharAt(e, from))) ++from;
    return from;
}

std::string StripLinkMarks(const std::string& word) {
    static const char kMarks[] = "\"(*-.<=>[_{";
    const std::size_t start = word.find_first_not_of(kMarks);
    if (start == std::string::npos) return "";
    return word.substr(start, word.find_last_not_of(kMarks) - start + 1);
}

}  // namespace

void MoveToNextWord(LineEditor& e) {
    int p = e.cursor;
    const int c = SeenAt(e, p);
    if (c != ' ') {
        if (IsDigit(c)) {
            while (IsDigit(SeenAt(e, p))) ++p;
        } else {
            ++p;  // from a symbol, past it and any letters right after it
            while (IsWordLetter(SeenAt(e, p))) ++p;
        }
    }
    while (SeenAt(e, p) == ' ') ++p;
    if (SeenAt(e, p) == kStopMark) {
        e.cursor = AfterLastNonBlank(e);
        PlayBeep();
    } else {
        e.cursor = p;
        PlayClick();
    }
}

void MoveToPreviousWord(LineEditor& e) {
    int p = e.cursor - 1;
    while (SeenAt(e, p) == ' ') --p;
    if (IsDigit(SeenAt(e, p))) {
        while (IsDigit(SeenAt(e, p))) --p;
    } else {
        --p;
        while (IsWordLetter(SeenAt(e, p))) --p;
    }
    if (p + 1 < 1) {
        e.cursor = 1;
        PlayBeep();
    } else {
        e.cursor = p + 1;
        PlayClick();
    }
}

bool HasNonConsonant(const std::string& word) {
    static const std::string kConsonants = "BCDFGHJKLMNPQRSTVXZ";
    for (char ch : word) {
        char c = (ch >= 'a' && ch <= 'z') ? static_cast<char>(ch - 'a' + 'A') : ch;
        if (kConsonants.find(c) == std::string::npos) return true;
    }
    return false;
}

// Repeated F1 reads the line word by word: a number, a word (spelled when it has consonants
// only, like an abbreviation), or one symbol at a time.
void SpeakWordAtCursor(LineEditor& e) {
    const int p = RunEnd(e, e.cursor, [](int c) { return c == ' '; });
    if (p > e.length) {
        PlayBeep();
        return;
    }
    const std::uint8_t c = CharAt(e, p);
    if (IsDigit(c) || c == '-') {
        e.cursor = RunEnd(e, p + 1, IsDigit);
        SpeakText(LineSpan(e, p, e.cursor));
    } else if (IsWordLetter(c)) {
        e.cursor = RunEnd(e, p, IsWordLetter);
        const std::string run = LineSpan(e, p, e.cursor);
        if (HasNonConsonant(run)) {
            SpeakText(run);
        } else {
            SpellText(run);
        }
    } else {
        e.cursor = p + 1;
        SpellText(LineSpan(e, p, p + 1));
    }
}

std::string LinkWordAtCursor(const LineEditor& e) {
    int start = e.cursor;
    while (start > 1 && CharAt(e, start - 1) != ' ') --start;
    const int end = RunEnd(e, e.cursor, [](int c) { return c != ' '; });
    return StripLinkMarks(LineSpan(e, start, end));
}

// Ctrl+Backspace: the word at the cursor and the blanks after it go; the moves make their
// clicks. The deletion starts where the word starts even when the move back from the next word
// lands elsewhere (the cursor on blanks between words), so no other word is touched.
void DeleteWordAtCursor(LineEditor& e) {
    if (e.cursor > 1 && CharAt(e, e.cursor - 1) != ' ') MoveToPreviousWord(e);
    const int start = e.cursor;
    MoveToNextWord(e);
    const int end = e.cursor;
    MoveToPreviousWord(e);
    e.cursor = start;
    for (int i = start; i < end; ++i) DeleteCharacter(e, i == start);
}

// The word being typed, which a blank or a sign ends (the echo of words says it).
std::string WordBeforeCursor(const LineEditor& e) {
    const auto inWord = [](std::uint8_t c) {
        return c > ' ' && c != 0x7F && c != 0xA0 && SignName(c) == nullptr;
    };
    int from = e.cursor;
    while (from > 1 && inWord(CharAt(e, from - 1))) --from;
    return e.line.substr(static_cast<std::size_t>(from - 1),
                         static_cast<std::size_t>(e.cursor - from));
}
