// The sign table: the names a listener hears for each sign, which bytes are signs at all, and the
// levels as the configuration guide documents them.
#include "text/sign_names.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "platform/os/cp1252.h"

namespace {

std::string Name(std::uint8_t c) {
    const char* name = SignName(c);
    return name == nullptr ? std::string("(none)") : plat::Cp1252ToUtf8(name);
}

TEST(SignNames, SignsHaveTheirPortugueseNames) {
    struct Case {
        std::uint8_t sign;
        const char* utf8Name;
    };
    const Case cases[] = {
        {'.', "ponto"},
        {',', "vírgula"},
        {'!', "exclamação"},
        {'?', "interrogação"},
        {'"', "aspas"},
        {'\'', "apóstrofo"},
        {'(', "abre parênteses"},
        {')', "fecha parênteses"},
        {'%', "por cento"},
        {';', "ponto e vírgula"},
        {':', "dois pontos"},
        {'-', "hífen"},
        {'@', "arroba"},
        {'\\', "barra invertida"},
        {0x80, "euro"},
        {0xA7, "parágrafo"},
        {0xB0, "grau"},
        {0xAB, "aspas angulares esquerdas"},
        {0xBB, "aspas angulares direitas"},
        {0x96, "meia risca"},
        {0x97, "travessão"},
        {0x85, "reticências"},
        {0x93, "aspas esquerdas"},
        {0x94, "aspas direitas"},
        {0xA3, "libra"},
        {0xA9, "direitos autorais"},
        {0xBF, "interrogação invertida"},
        {0xD7, "vezes"},
        {0xF7, "dividido por"},
    };
    for (const Case& c : cases) EXPECT_EQ(Name(c.sign), c.utf8Name) << "byte " << int(c.sign);
}

bool IsLetterOrDigitOrBlank(std::uint8_t c) {
    if (c <= ' ' || c == 0x7F || c == 0xA0) return true;
    if ((c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) return true;
    if (c >= 0xC0) return c != 0xD7 && c != 0xF7;
    switch (c) {
        case 0x83:  // ƒ
        case 0x8A:  // Š
        case 0x8C:  // Œ
        case 0x8E:  // Ž
        case 0x9A:
        case 0x9C:
        case 0x9E:
        case 0x9F:  // Ÿ
        case 0xAA:  // ª
        case 0xB5:  // µ
        case 0xBA:  // º
            return true;
        default:
            return false;
    }
}

// Bytes the code page leaves undefined, and the soft hyphen, which is never seen.
bool IsNoCharacter(std::uint8_t c) {
    return c == 0x81 || c == 0x8D || c == 0x8F || c == 0x90 || c == 0x9D || c == 0xAD;
}

TEST(SignNames, EverySignIsNamedAndNothingElseIs) {
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<std::uint8_t>(i);
        const bool sign = !IsLetterOrDigitOrBlank(c) && !IsNoCharacter(c);
        EXPECT_EQ(SignName(c) != nullptr, sign) << "byte " << i << " named " << Name(c);
        EXPECT_EQ(SignNamedAt(c, SignLevel::All), sign) << "byte " << i;
        EXPECT_FALSE(SignNamedAt(c, SignLevel::None)) << "byte " << i;
    }
}

// A name is said by every voice: it has to be Windows-1252 text a voice can read, not UTF-8 that
// slipped into the source, nor blanks at its ends.
TEST(SignNames, NamesAreCleanWindows1252Words) {
    for (int i = 0; i < 256; ++i) {
        const char* name = SignName(static_cast<std::uint8_t>(i));
        if (name == nullptr) continue;
        const std::string text(name);
        ASSERT_FALSE(text.empty()) << "byte " << i;
        EXPECT_NE(text.front(), ' ');
        EXPECT_NE(text.back(), ' ');
        for (char ch : text) {
            const auto b = static_cast<std::uint8_t>(ch);
            const bool letter = (b >= 'a' && b <= 'z') || b == ' ' || (b >= 0xE0 && b != 0xF7);
            EXPECT_TRUE(letter) << "byte " << i << " name " << Name(static_cast<std::uint8_t>(i));
        }
    }
}

TEST(SignNames, LevelsNest) {
    for (int i = 0; i < 256; ++i) {
        const auto c = static_cast<std::uint8_t>(i);
        EXPECT_TRUE(!SignNamedAt(c, SignLevel::Some) || SignNamedAt(c, SignLevel::Most)) << i;
        EXPECT_TRUE(!SignNamedAt(c, SignLevel::Most) || SignNamedAt(c, SignLevel::All)) << i;
    }
}

// The lowest level that names a sign, 4 when none does.
int LowestLevelNaming(std::uint8_t c) {
    for (int level = 0; level <= 3; ++level)
        if (SignNamedAt(c, static_cast<SignLevel>(level))) return level;
    return 4;
}

TEST(SignNames, LevelOfEachSign) {
    struct Case {
        std::uint8_t sign;
        int lowest;
    };
    const Case cases[] = {
        {'%', 1}, {'@', 1},  {0x80, 1}, {0xA7, 1}, {0xB0, 1}, {'(', 2}, {'"', 2},  {'-', 2},
        {'!', 2}, {'?', 2},  {0xAB, 2}, {0x97, 2}, {0x85, 2}, {'.', 3}, {',', 3},  {';', 3},
        {':', 3}, {0x86, 3}, {0xB7, 3}, {'a', 4},  {'7', 4},  {' ', 4}, {0xE7, 4}, {0x0A, 4},
    };
    for (const Case& c : cases) EXPECT_EQ(LowestLevelNaming(c.sign), c.lowest) << Name(c.sign);
}

// The guide's table of levels ("| `ALGUMA` (some) | `#` `$` ... € ¢ |") read back: every sign a row
// lists is named from that level on and not below it, so guide and table cannot drift apart.
TEST(SignNames, GuideTableOfLevelsMatches) {
    const char* source = std::getenv("KELMAR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream guide(std::string(source) + "/docs/configuration.md");
    ASSERT_TRUE(guide) << "docs/configuration.md not found";
    const std::pair<const char*, int> rows[] = {{"| `ALGUMA`", 1}, {"| `MAIORIA`", 2}};
    int found = 0;
    std::string line;
    while (std::getline(guide, line)) {
        for (const auto& [start, level] : rows) {
            if (line.rfind(start, 0) != 0) continue;
            ++found;
            std::string signs = line.substr(line.find('|', 2) + 1);
            // "\|" in a table cell is a bar; backquotes and blanks only frame the signs.
            std::string cells;
            for (std::size_t i = 0; i < signs.size(); ++i) {
                if (signs[i] == '\\' && i + 1 < signs.size() && signs[i + 1] == '|') continue;
                if (signs[i] == '|' && (i == 0 || signs[i - 1] != '\\')) break;
                cells += signs[i];
            }
            // A backquote written as `` ` `` is the only backquote that is a sign.
            const bool hasBackquote = cells.find("`` ` ``") != std::string::npos;
            int count = 0;
            for (unsigned char b : plat::Utf8ToCp1252(cells)) {
                if (b == ' ' || b == '`') continue;
                ++count;
                EXPECT_TRUE(SignNamedAt(b, static_cast<SignLevel>(level))) << Name(b);
                EXPECT_FALSE(SignNamedAt(b, static_cast<SignLevel>(level - 1))) << Name(b);
            }
            EXPECT_GT(count, 10) << line;
            if (hasBackquote) {
                EXPECT_EQ(LowestLevelNaming('`'), level);
            }
        }
    }
    EXPECT_EQ(found, 2) << "the guide's table of levels was not found";
}

// The diphone voice says a sign by its recording, made from the voice's list of character names;
// an external voice gets the name from the table. Both must say the same words.
TEST(SignNames, RecordingsOfTheDiphoneVoiceSayTheSameNames) {
    const char* source = std::getenv("KELMAR_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    std::ifstream list(std::string(source) + "/data/voice/characters.txt");
    ASSERT_TRUE(list) << "data/voice/characters.txt not found";
    int compared = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.size() < 2 || line[0] != '_') continue;
        std::istringstream fields(line.substr(1));
        int code = 0;
        std::string name;
        fields >> code >> std::ws;
        std::getline(fields, name);
        if (code < 0 || code > 255 || SignName(static_cast<std::uint8_t>(code)) == nullptr)
            continue;
        ++compared;
        EXPECT_EQ(Name(static_cast<std::uint8_t>(code)), name) << "code " << code;
    }
    EXPECT_GT(compared, 70);
}

}  // namespace
