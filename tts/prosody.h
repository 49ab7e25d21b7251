// Module uttsProsodia: rhythm and melody. Tokenise tags the words of a normalised text with key
// codes, ApplyProsodyPatterns gives every token a three-digit pitch pattern, and ComputeProsody
// turns the phoneme list into MBROLA phoneme lines (name, milliseconds, pitch points), bridging
// the diphones the voice lacks. The prosody file (durations, key words, pattern rules) and the
// diphone inventory are read at engine start.
#pragma once
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "tts/string_list.h"
#include "tts/transcribe.h"

namespace tts {

inline constexpr std::size_t kDurationCapacity = 100;
inline constexpr std::size_t kKeyCapacity = 1000;
inline constexpr std::size_t kPatternCapacity = 300;
inline constexpr int kDefaultBaseHertz = 230;
inline constexpr int kUnknownDuration = 100;

struct PhonemeDuration {
    std::string name;  // at most 2 characters
    int milliseconds = 0;
};

struct TChave {
    std::string Keyword;  // upper case
    std::string Code;     // exactly two characters, upper case
};

struct TProsodia {
    std::string PrevKey, CurKey, NextKey;  // at most 3 characters; empty matches any code
    std::string Pattern;                   // three characters: digits, or "?" first
};

struct ProsodyState {
    std::vector<PhonemeDuration> durations;
    std::vector<TChave> keys;  // sorted by Keyword once loaded
    std::vector<TProsodia> patterns;
    int baseHertz = kDefaultBaseHertz;
    std::array<int, 10> hertzLevels{};  // kept from one load to the next unless the file sets them
    StringList diphones;                // "a-b", sorted, found ignoring case
    // Made as the two lists are read, for LookupDuration and CheckDiphone, which run for every
    // phoneme: the first duration of each name, keyed by DurationKey; the diphones in upper case.
    std::unordered_map<std::uint32_t, int> durationIndex;
    std::unordered_set<std::string> diphoneIndex;
    bool showMessages = true;  // the prosody file's messages go to the user
};

const ProsodyState& ProsodyModule();
// Off where nobody reads them (the fuzz runs load thousands of broken files a second).
void SetProsodyMessagesShown(bool shown);

bool LoadProsody(const std::string& path);
bool LoadDiphoneList(const std::string& path);
void ReleaseDiphoneList();

// The next token of a normalised text from pos: a word, a punctuation mark written twice (its
// key code), ".-" for a run of points, or empty at the end.
std::string NextToken(std::string_view text, std::size_t& pos, bool& punctuation);
TextLines Tokenise(std::string_view text);
// Tokenise one line at a time: "[--]" first, then the token lines, "[--]" after "." "!" "?".
class TokenReader {
public:
    explicit TokenReader(std::string_view text);
    bool Next(std::string& line);  // false at the end of the text
    // The text goes on in `more`: a normalised text given in pieces, each cut after a blank.
    void Continue(std::string_view more) {
        text_ = more;
        pos_ = 0;
    }

private:
    std::string_view text_;
    std::size_t pos_ = 0;
    bool started_ = false;
    bool boundaryDue_ = false;
};
// The key code of a word, or empty.
std::string FindKeyCode(std::string_view word);
TextLines ApplyProsodyPatterns(const TextLines& tokens, bool usePatterns);
// ApplyProsodyPatterns one token line at a time, with its neighbours (empty where none).
class PatternChooser {
public:
    explicit PatternChooser(bool usePatterns) : usePatterns_(usePatterns) {}
    std::string Line(std::string_view prevLine, std::string_view curLine,
                     std::string_view nextLine);

private:
    bool usePatterns_;
    char previousLast_ = '5';  // where the previous token's pattern ended
};

int LookupDuration(std::string_view name);
TextLines ComputeProsody(const TextLines& phonemes, double pitchFactor, double durationFactor);

// --- internal to the module, visible to its two source files and their tests ---------------
ProsodyState& MutableProsodyModule();
// The key of a phoneme name of up to two characters in durationIndex; longer names, under which
// no duration is kept, get kNoDurationKey.
inline constexpr std::uint32_t kNoDurationKey = 0xFFFFFFFF;
std::uint32_t DurationKey(std::string_view name);

struct ProsodyWork {
    int tempo = 100;
    std::string pattern = "555";
    int stress = 0;  // 0 word start, 1 before the stress, 2 on it, 3 after it
    std::size_t wordLength = 0;
    std::string previous = "_";
    std::string current;
};

// Appends "position pitch" of the phoneme to text, or nothing (false); moves the stress state
// on.
bool PitchPoint(ProsodyWork& work, bool lastOfWord, double pitchFactor, std::string& text);
// Writes a bridge line before the phoneme when the inventory lacks the diphone.
void CheckDiphone(ProsodyWork& work, TextLines& out);
// ComputeProsody's step for one line of the phoneme list; lastOfWord when the next line is
// empty or there is none.
void ProsodyLine(ProsodyWork& work, std::string line, bool lastOfWord, double pitchFactor,
                 double durationFactor, TextLines& out);

}  // namespace tts
