// What a screen reader asks the module to say besides plain text, in Portuguese: the signs the
// punctuation mode names, a character by its name (accented letters as such), a key by its
// name, capital letters as the setting asks, and a text spelled. Text is Windows-1252 bytes.
#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace spd {

enum class PunctuationMode { None, Some, Most, All };
enum class CapitalMode { None, Spell, Icon };

struct NamingSettings {
    PunctuationMode punctuation = PunctuationMode::None;
    std::string someSigns;  // empty: our own list
    std::string mostSigns;  // empty: our own list
    CapitalMode capitals = CapitalMode::None;
};

bool ParsePunctuationMode(std::string_view value, PunctuationMode& mode);
bool ParseCapitalMode(std::string_view value, CapitalMode& mode);

// The text with each sign that the mode names replaced by its name between blanks; the signs
// that make pauses (. , ; : ! ?) stay after their name so that the voice still pauses, a
// hyphen or an apostrophe inside a word stays unless it is named, and the other signs that are
// not named become blanks.
std::string NameSigns(std::string_view text, const NamingSettings& settings);

// The quotation marks and apostrophes that the mode names, replaced by their names and the rest
// left as it is: the natural reading that comes before NameSigns drops these signs.
std::string NameQuotes(std::string_view text, const NamingSettings& settings);

// The written forms that speech-dispatcher's own symbol preprocessing (Debian's configuration
// as shipped) takes apart, put back where they cannot be anything else: "1.250 ,50" is the
// amount "1.250,50" (a blank before a comma is never written between digits), and
// "25 03 2024" the date "25/03/2024" (a day and a month of two digits each and a year of
// four). Any other text is left as it is.
std::string RejoinServerForms(std::string_view text);

// The name of one character; `capital` tells whether it is an upper-case letter (the caller
// then signals it as the setting asks). Empty for a control character.
std::string CharacterSaid(unsigned char c, bool& capital);
// Every character of the text by its name, a pause between them; a blank is named too.
std::string SpelledText(std::string_view text, const NamingSettings& settings);
// A text cut before each word that begins with a capital letter, for the capitals to be marked
// as the client asks: `capital` tells whether the piece begins with such a word.
struct TextPiece {
    bool capital = false;
    std::string text;
};
std::vector<TextPiece> CutAtCapitals(std::string_view text);
// The word said before a capital letter when capitals are spelled.
inline constexpr const char* kCapitalWord = "mai\xFAscula";

// A client's UTF-8 text in Windows-1252 for the voices. A character the code page has no byte
// for is said as "símbolo" and its code in hexadecimal ("símbolo 2192" for an arrow), never
// dropped nor read as the letters of its bytes; the wide, thin and zero-width blanks are blanks,
// and the invisible joiners and selectors are left out.
std::string SpokenText(std::string_view utf8);
// What is said for one character without a byte of Windows-1252 (empty: nothing).
std::string SymbolSaid(char32_t codePoint);
inline constexpr const char* kSymbolWord = "s\xEDmbolo";

// The name of a key as speech-dispatcher sends it ("a", "shift_a", "control_alt_delete",
// "kp-enter", "f11", "double-quote"); an unknown name is said as it is written.
std::string KeySaid(std::string_view key);

}  // namespace spd
