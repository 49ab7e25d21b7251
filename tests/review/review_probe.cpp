// A program that puts a known screen on the console, enters screen review from a given cursor
// position one or more times, and writes what each review left behind. Run by the review tests
// in headless mode with a key script; the audio log and clipboard dump tell the rest.
//
//   review_probe SCREEN COLOURS COLUMN ROW CALLS REPORT
//
// SCREEN: up to 25 lines of Windows-1252 bytes, one a screen row. COLOURS: "-" or a file of the
// same shape whose hexadecimal digits give each cell's background colour ("." leaves it). After
// each review REPORT gets "review ROW COLUMN" (the position at Esc), "cursor COLUMN ROW", and
// "screen same" or "screen changed" (characters and attributes against the screen before).
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "crt/crt.h"
#include "programs/units.h"
#include "review/review.h"
#include "review/screen_review.h"
#include "speech/config.h"
#include "speech/startup.h"

namespace {

std::vector<std::string> ReadRows(const std::string& path) {
    std::vector<std::string> rows;
    if (path == "-") return rows;
    std::ifstream in(path, std::ios::binary);
    for (std::string line; rows.size() < 25 && std::getline(in, line);) rows.push_back(line);
    return rows;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

void PutCell(int column, int row, char byte, char colour) {
    int background = HexDigit(colour);
    SetBackgroundColor(static_cast<std::uint8_t>(background < 0 ? 0 : background));
    MoveCursor(column, row);
    WriteCharToScreen(static_cast<std::uint8_t>(byte));
}

void PutScreen(const std::vector<std::string>& text, const std::vector<std::string>& colours) {
    for (std::size_t row = 0; row < text.size(); ++row) {
        const std::string& line = text[row];
        for (std::size_t i = 0; i < line.size() && i < 80; ++i) {
            char colour = row < colours.size() && i < colours[row].size() ? colours[row][i] : '.';
            PutCell(static_cast<int>(i) + 1, static_cast<int>(row) + 1, line[i], colour);
        }
    }
    SetBackgroundColor(0);
}

std::string ScreenState() {
    std::string state;
    for (int row = 1; row <= 25; ++row) {
        for (int column = 1; column <= 80; ++column) {
            state += static_cast<char>(ScreenCharAt(column, row));
            state += static_cast<char>(ScreenAttrAt(column, row));
        }
    }
    return state;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 7) {
        std::cerr << "usage: review_probe SCREEN COLOURS COLUMN ROW CALLS REPORT\n";
        return 2;
    }
    StartUnits();
    ClearScreen();
    StartSpeech(0, ReadConfigValue("MUTAGRAF", "DIRMUTAGRAF"));
    PutScreen(ReadRows(argv[1]), ReadRows(argv[2]));
    const int column = std::atoi(argv[3]), row = std::atoi(argv[4]), calls = std::atoi(argv[5]);
    std::ofstream report(argv[6]);
    for (int call = 0; call < calls; ++call) {
        MoveCursor(column, row);
        const std::string before = ScreenState();
        ScreenReview();
        const ScreenReviewState& r = TheReview();
        report << "review " << r.ReviewRow << " " << r.ReviewColumn << "\n"
               << "cursor " << CursorColumn() << " " << CursorRow() << "\n"
               << "screen " << (ScreenState() == before ? "same" : "changed") << "\n";
        report.flush();
    }
    CloseConsole();
}
