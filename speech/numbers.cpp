// Whole numbers in Brazilian Portuguese, said by joining one recording per word into one sound.
#include "speech/numbers.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <vector>

#include "crt/crt.h"
#include "platform/os/files.h"
#include "platform/os/messages.h"
#include "speech/speech.h"
#include "tradutor/diphone.h"

namespace {

// Number words indexed by digit value; index 0 is empty where a zero digit says nothing.
constexpr const char* kUnits[10] = {"",      "um",   "dois", "tres", "quatro",
                                    "cinco", "seis", "sete", "oito", "nove"};
constexpr const char* kTeens[10] = {"dez",    "onze",      "doze",      "treze",   "quatorze",
                                    "quinze", "dezesseis", "dezessete", "dezoito", "dezenove"};
constexpr const char* kTens[10] = {"",          "",         "vinte",   "trinta",  "quarenta",
                                   "cinquenta", "sessenta", "setenta", "oitenta", "noventa"};
constexpr const char* kHundreds[10] = {
    "",           "cento",      "duzentos",   "trezentos",  "quatrocentos",
    "quinhentos", "seiscentos", "setecentos", "oitocentos", "novecentos"};
// Windows-1252: "trilhão " / "trilhões " and so on, each ending in a blank.
constexpr const char* kGroupOne[5] = {"trilh\xE3o ", "bilh\xE3o ", "milh\xE3o ", "mil ", ""};
// Used for every count of a group other than exactly one: "002" gives "dois milhões ", "001" takes
// its word from kGroupOne.
constexpr const char* kGroupMore[5] = {
    "trilh\xF5"
    "es ",
    "bilh\xF5"
    "es ",
    "milh\xF5"
    "es ",
    "mil ", ""};
// Five groups of three digits; NumberToWords pads every number to exactly fifteen digits.
constexpr long long kLargestNamed = 999999999999999LL;  // fifteen digits: up to the trillions

// The image holds this many sample bytes after its 44-byte header; longer runs are flushed and
// played in pieces.
constexpr std::size_t kImageSamples = 30000;
constexpr std::size_t kHeaderSize = 44;
constexpr std::size_t kWordNameWidth = 8;

// Each word maps to "_" plus at most seven letters, e.g. "quatrocentos" to "_quatroc". The two
// accented bytes of the group words become plain a and o first, so "milhão" gives "_milhao".
std::string WordFileName(std::string word) {
    for (char& c : word) {
        if (c == '\xE3') c = 'a';
        if (c == '\xF5') c = 'o';
    }
    // "dezessete" and "dezesseis" would share one 8-character name.
    if (word == "dezessete") word = "dezeset";
    return ("_" + word).substr(0, kWordNameWidth);
}

// SpeechBusy turns false as soon as a key is pressed, so a key ends the wait early; messages are
// pumped while waiting.
void WaitWhileSpeechBusy() {
    while (SpeechBusy()) {
        plat::WaitMessage();
        PumpMessages();
    }
}

// fill counts the sample bytes already in the image. Play writes an 11025 Hz, 8-bit mono header
// for exactly those bytes, plays them, waits and empties the image.
struct SoundImage {
    std::vector<std::uint8_t> bytes = std::vector<std::uint8_t>(kHeaderSize + kImageSamples);
    std::size_t fill = 0;

    void Play() {
        if (fill == 0) return;
        BuildWaveHeader(bytes.data(), static_cast<std::uint32_t>(fill), 11025, 8, 1);
        PlayWaveAndWait(bytes.data(), kHeaderSize + fill);
        WaitWhileSpeechBusy();
        fill = 0;
    }

    // A recording longer than the image is played in image-sized pieces.
    void AppendRecording(std::FILE* file, std::size_t size) {
        // A recording that does not fit what is left is preceded by playing what is there. With
        // fill 25000 and size 12000, the image plays first and the new word starts at 0.
        if (fill + size > kImageSamples) Play();
        // Skips the file's own 44-byte header; the bytes after it are copied as samples and played
        // at the image's format.
        std::fseek(file, static_cast<long>(kHeaderSize), SEEK_SET);
        while (size > 0) {
            const std::size_t piece = std::min(size, kImageSamples - fill);
            const std::size_t got = std::fread(bytes.data() + kHeaderSize + fill, 1, piece, file);
            fill += got;
            size -= piece;
            // A short read keeps what arrived and drops the rest of that recording.
            if (got < piece) return;
            if (size > 0) Play();
        }
    }
};

}  // namespace

// Anything other than exactly three decimal digits gives an empty result, as does "000". Examples:
// "215" gives "duzentos e quinze", "101" gives "cento e um", "040" gives "quarenta".
std::string ThreeDigitsToWords(const std::string& digits) {
    if (digits.size() != 3 ||
        !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return {};
    }
    if (digits == "000") return {};
    if (digits == "100") return "cem";
    const int h = digits[0] - '0', t = digits[1] - '0', u = digits[2] - '0';
    std::string words;
    if (h != 0) {
        words = kHundreds[h];
        if (t == 0 && u == 0) return words;
        words += " e ";
    }
    if (t == 1) return words + kTeens[u];
    if (t != 0) {
        words += kTens[t];
        if (u == 0) return words;
        words += " e ";
    }
    if (u != 0) words += kUnits[u];
    return words;
}

// Group 0 is the trillions and group 4 the units, which get no group word. In group 3, "001" gives
// "um mil ", ending in a blank.
std::string GroupToWords(const std::string& fifteenDigits, int group) {
    if (group < 0 || group > 4 || fifteenDigits.size() < static_cast<std::size_t>(3 * group + 3)) {
        return {};
    }
    const std::string digits = fifteenDigits.substr(3 * group, 3);
    std::string words = ThreeDigitsToWords(digits);
    if (group < 4 && digits != "000") {
        words += ' ';
        words += digits == "001" ? kGroupOne[group] : kGroupMore[group];
    }
    return words;
}

// Example 1001: the groups are "um mil " and "um", so the result is "um mil e um". The leading "um
// " is then dropped, giving "mil e um". 2000 gives "dois mil ", with a trailing blank.
std::string NumberToWords(long long n) {
    if (n == 0) return "zero";
    if (n < 0 || n > kLargestNamed) return {};
    std::string digits = std::to_string(n);
    digits.insert(0, 15 - digits.size(), '0');
    std::string groups[5];
    int last = -1;
    for (int g = 0; g < 5; ++g) {
        groups[g] = GroupToWords(digits, g);
        if (!groups[g].empty()) last = g;
    }
    std::string words;
    for (int g = 0; g <= last; ++g) {
        // Only the last non-empty group is preceded by "e ", and only when something comes before
        // it.
        if (g == last && !words.empty()) words += "e ";
        words += groups[g];
    }
    // The check for "um milh" keeps "um milhão" intact.
    if (words.starts_with("um mil") && !words.starts_with("um milh")) words.erase(0, 3);
    return words;
}

// Runs of blanks are skipped, so leading, doubled or trailing blanks add no names.
std::vector<std::string> NumberWordFileNames(const std::string& words, bool feminine) {
    std::vector<std::string> names;
    std::size_t i = 0;
    while (i < words.size()) {
        if (words[i] == ' ') {
            ++i;
            continue;
        }
        const std::size_t end = std::min(words.find(' ', i), words.size());
        std::string name = WordFileName(words.substr(i, end - i));
        // Only a word that ends the text changes: words that end in a blank ("dois mil ") keep
        // their last word.
        const bool lastWord = end == words.size();
        // In "duzentos e dois", the final "_dois" becomes "_duas".
        if (feminine && lastWord) {
            if (name == "_um") name = "_uma";
            if (name == "_dois") name = "_duas";
        }
        names.push_back(std::move(name));
        i = end;
    }
    return names;
}

void SpeakNumberWords(const std::string& words, bool feminine) {
    SoundImage image;
    for (const std::string& name : NumberWordFileNames(words, feminine)) {
        std::FILE* file = plat::OpenFile(LettersFolder() + name + ".wav", "rb");
        // Recordings of 44 bytes or fewer, or whose size cannot be read, are also left out.
        if (!file) continue;  // a missing word is left out
        long long size = -1;
        if (std::fseek(file, 0, SEEK_END) == 0) size = std::ftell(file);
        if (size > static_cast<long long>(kHeaderSize)) {
            image.AppendRecording(file, static_cast<std::size_t>(size) - kHeaderSize);
        }
        std::fclose(file);
    }
    // Plays whatever the last recordings left in the image.
    image.Play();
}

void StartKmLenumUnit() {
    // No state is kept between calls: each SpeakNumberWords makes and releases its own image.
}
