// Searching the screen for a typed text, and copying the whole screen to the clipboard.
#include <string>

#include "crt/crt.h"
#include "review/review.h"
#include "speech/speech.h"

namespace {

constexpr std::uint8_t kEsc = 27, kEnter = 13, kBackspace = 8;

void DeleteLastSearchByte() {
    std::string& text = TheReview().SearchText;
    if (text.empty()) return;
    SpeakPrompt("_DEL");
    SpeakCharacter(static_cast<std::uint8_t>(text.back()));
    text.pop_back();
}

// A key that cannot be part of the text: an extended key (taken whole), or a byte past the
// longest text a row can hold.
void RefuseSearchKey(std::uint8_t code) {
    if (code == 0) ReadKeyCode();
    PlayBeep();
}

void AddSearchByte(std::uint8_t code) {
    std::string& text = TheReview().SearchText;
    if (code == 0 || text.size() >= kSearchTextCapacity) {
        RefuseSearchKey(code);
        return;
    }
    text += static_cast<char>(code);
    SpeakCharacter(code);
}

}  // namespace

// The text is kept as typed even when the question is left with Esc, for a later Ctrl+F5.
void AskAndSearch() {
    SpeakText("Qual texto");
    TheReview().SearchText.clear();
    for (;;) {
        const std::uint8_t code = ReadKeyCode();
        if (code == kEsc) return;
        if (code == kEnter) break;
        if (code == kBackspace) {
            DeleteLastSearchByte();
        } else {
            AddSearchByte(code);
        }
    }
    SearchAgain();
}

// A match must begin right of the review column on the review row; any column of later rows.
void SearchAgain() {
    ScreenReviewState& r = TheReview();
    const std::string& wanted = r.SearchText;
    for (int row = r.ReviewRow; !wanted.empty() && row <= kReviewRows; ++row) {
        const std::string text = ReviewRowText(row, 1, kReviewColumns);
        const std::size_t from = row == r.ReviewRow ? static_cast<std::size_t>(r.ReviewColumn) : 0;
        const std::size_t at = text.find(wanted, from);
        if (at == std::string::npos) continue;
        r.ReviewRow = row;
        r.ReviewColumn = static_cast<int>(at) + 1;
        PlayClick();
        return;
    }
    PlayBeep();
    PlayBeep();
}

// Every row as its 80 bytes, trailing blanks kept, each ended by CR LF.
void CopyScreen() {
    std::string text;
    text.reserve(kReviewRows * (kReviewColumns + 2));
    for (int row = 1; row <= kReviewRows; ++row)
        text += ReviewRowText(row, 1, kReviewColumns) + "\r\n";
    CopyToClipboard(text.c_str());
}
