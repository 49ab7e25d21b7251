// The stages of SpeakPhonemes, for the tests, the fuzz targets and the voice data tools: the
// index reader, the token reader, and the assembly of units into SpeechBuffer.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// One 15-byte record of the ".IND" file.
struct DiphoneIndexEntry {
    std::uint8_t nameLength = 0;  // 0 to 8; a larger stored value is taken as 8
    char unitName[8] = {};
    std::uint16_t sampleCount = 0;
    std::int32_t dataOffset = 0;
    std::string_view name() const { return {unitName, nameLength < 8 ? nameLength : 8u}; }
};
constexpr std::size_t kDiphoneIndexRecordSize = 15;

// The records of an index file image; a remainder shorter than a record is ignored.
std::vector<DiphoneIndexEntry> ParseDiphoneIndex(const std::uint8_t* bytes, std::size_t size);
// Binary search by unit name in byte order; null when absent or when the index is not sorted
// where the search goes.
const DiphoneIndexEntry* FindDiphoneUnit(const std::vector<DiphoneIndexEntry>& index,
                                         std::string_view upperName);

constexpr std::size_t kSpeechBufferSize = 64000;
constexpr std::size_t kWaveHeaderSize = 44;

struct PhonemeToken {
    std::string text;
    bool pause = false;  // one of "_," "_." "_:" "_;"
    int pauseSamples = 0;
};
// Reads the token at cursor (0-based) and moves the cursor past its terminator. A "[" at the
// cursor starts a word and makes the unit mode unstressed.
PhonemeToken NextPhonemeToken(std::string_view phonemes, std::size_t& cursor);

void SaySyllable(std::string_view token, double factor);
void SayPhoneme(std::string_view token, double factor);
void SayUnit(std::string_view name, bool stressed, double factor);
bool AppendUnit(std::string_view name, bool stressed, double factor);
bool AppendLetterSound(std::string_view name);
void AppendSilence(int samples);
void AppendNoise();
void EnsureBufferRoom(std::size_t samples);
void FlushSpeechBuffer();
// Size of the "data" chunk of a RIFF/WAVE file, the file positioned at its samples; 0 when there
// is none or the file is short.
std::uint32_t FindWaveData(std::FILE* file);

// The samples assembled and not yet played (empty before the synthesizer has started), and
// emptying them without playing.
std::span<const std::uint8_t> PendingSpeechSamples();
void ClearSpeechBuffer();
