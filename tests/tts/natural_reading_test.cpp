// Natural reading: the golden table of written forms and the words they must give, read by
// both readers; the switches of the configuration.
#include "text/natural_reading.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "speech/speech.h"
#include "tts/frontend.h"
#include "tts/natural_reading_unit.h"
#include "tts/normalise.h"
#include "tts_fixture.h"

using tts_test::U;

namespace {

struct GoldenRow {
    int line;
    std::string written;  // Windows-1252
    std::string words;
};

std::string Collapse(const std::string& text) {
    std::istringstream in(text);
    std::string out;
    for (std::string w; in >> w;) out += (out.empty() ? "" : " ") + w;
    return out;
}

std::vector<GoldenRow> ReadGolden() {
    const char* source = std::getenv("KELMAR_SOURCE_DIR");
    std::ifstream in(std::string(source ? source : ".") + "/tests/tts/natural_reading_golden.txt");
    std::vector<GoldenRow> rows;
    std::string line;
    for (int n = 1; std::getline(in, line); ++n) {
        if (line.empty() || line[0] == ';') continue;
        std::size_t bar = line.find(" | ");
        if (bar == std::string::npos) {
            ADD_FAILURE() << "line " << n << " has no \" | \": " << line;
            continue;
        }
        rows.push_back(
            {n, plat::Utf8ToCp1252(line.substr(0, bar)), plat::Utf8ToCp1252(line.substr(bar + 3))});
    }
    return rows;
}

bool HasDigit(const std::string& text) {
    return text.find_first_of("0123456789") != std::string::npos;
}

// What the diphone voice's splitter makes of a text: no piece may be a symbol's name.
std::vector<std::string> SymbolPieces(const std::string& text) {
    TextSplitter split;
    StartTextSplitter(split, text);
    SpeechPiece piece;
    std::vector<std::string> named;
    while (NextSpeechPiece(split, piece))
        if (piece.kind == SpeechPieceKind::Character || piece.kind == SpeechPieceKind::Spell)
            named.push_back(piece.text);
    return named;
}

TEST(NaturalReadingTest, GoldenTableIsReadByBothReaders) {
    std::vector<GoldenRow> rows = ReadGolden();
    ASSERT_GE(rows.size(), 150u);
    for (const GoldenRow& row : rows) {
        SCOPED_TRACE("golden line " + std::to_string(row.line) + ": " + U(row.written));
        std::string front = ptbr::ReadNaturally(row.written, ptbr::NaturalReader::FrontEnd);
        EXPECT_EQ(U(Collapse(front)), U(Collapse(row.words)));
        // The front end leaves words in words alone: nothing is left for it to name or spell.
        if (!HasDigit(row.words) && front != row.written) {
            EXPECT_EQ(U(Collapse(tts::NormaliseText(front))), U(Collapse(front)));
        }
        // The splitter gets the same words and every sign the words keep, and names no symbol
        // of a recognised form.
        std::string split = ptbr::ReadNaturally(row.written, ptbr::NaturalReader::Splitter);
        EXPECT_EQ(SymbolPieces(split), SymbolPieces(row.words));
    }
}

}  // namespace

namespace {

// The two switches come from KELMAR.INI; without the keys the reading is as before, and the
// front end reads the text as written.
TEST(NaturalReadingTest, SwitchesComeFromTheConfigurationAndTurnTheFrontEndsReading) {
    struct Case {
        const char* ini;
        bool frontEnd, speechServices;
    };
    tts_test::TempFolder folder;
    const char* old = std::getenv("KELMAR_WINDIR");
    std::string saved = old ? old : "";
    ::setenv("KELMAR_WINDIR", folder.path().c_str(), 1);
    for (const Case& c :
         {Case{"[NOREATTS]\nLEITURANATURAL=SIM\n[SERVFALA]\nLEITURANATURAL=S\n", true, true},
          Case{"[NOREATTS]\nLEITURANATURAL=N\n[SERVFALA]\nTIPOSAPI=3\n", false, false},
          Case{"[SERVFALA]\nLEITURANATURAL=SIM\n", false, true}}) {
        folder.Write("KELMAR.INI", c.ini);
        tts::StartNaturalReadingUnit();
        EXPECT_EQ(ptbr::NaturalReadingModule().frontEnd, c.frontEnd) << c.ini;
        EXPECT_EQ(ptbr::NaturalReadingModule().speechServices, c.speechServices) << c.ini;
        std::string normalised = tts::RunFrontEnd("R$ 5", 1.0, 1.0).normalised;
        EXPECT_EQ(normalised.find("reais") != std::string::npos, c.frontEnd) << normalised;
    }
    if (old)
        ::setenv("KELMAR_WINDIR", saved.c_str(), 1);
    else
        ::unsetenv("KELMAR_WINDIR");
    ptbr::NaturalReadingModule() = ptbr::NaturalReadingState{};
}

}  // namespace
