// The diphone voice database of our MBROLA-compatible synthesizer, in a binary format of our own
// (all numbers little-endian):
//
//   header, 32 bytes: "KMBRDB1" and a zero byte; sample rate (u32, 16000); analysis period in
//     1/256 samples (u32); diphone count (u32); pitch mark count (u32); sample count (u32);
//     reserved (u32, 0)
//   diphone records, 32 bytes each, sorted by left then right name (byte order): left name and
//     right name (4 bytes each, 1 to 3 characters, zero-filled); first sample, sample count,
//     boundary (offset of the right phone's start), first mark, mark count, margin (u32 each)
//   pitch marks, 4 bytes each: offset within the diphone's samples (bits 0-30), voiced
//     (bit 31); strictly rising within a diphone
//
// A diphone's samples hold `margin` samples of the carrier on each side of the diphone itself,
// so that the periods laid at its first and last marks are whole; all offsets count from the
// first stored sample.
//   samples: 16-bit signed mono
//
// Every diphone runs from the middle of its left phone to the middle of its right phone. The
// voice was recorded on one pitch, so its marks are about one analysis period apart throughout.
#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace mbr {

inline constexpr char kDatabaseMagic[8] = {'K', 'M', 'B', 'R', 'D', 'B', '1', '\0'};
inline constexpr std::size_t kHeaderBytes = 32;
inline constexpr std::size_t kRecordBytes = 32;
inline constexpr std::size_t kMaxPhoneName = 3;
inline constexpr std::uint32_t kVoiceRate = 16000;
inline constexpr std::uint32_t kVoicedBit = 0x80000000u;
// Bounds that keep a damaged file from asking for absurd amounts of memory.
inline constexpr std::uint32_t kMaxDiphones = 20000;
inline constexpr std::uint32_t kMaxDiphoneSamples = 5 * kVoiceRate;
// The largest file taken as a database (a Portuguese voice is a few megabytes): a bigger one,
// or anything but a regular file, is refused before it is read.
inline constexpr std::size_t kMaxDatabaseBytes = 256u << 20;

struct PitchMark {
    std::uint32_t offset = 0;
    bool voiced = false;
};

struct Diphone {
    std::string left, right;
    std::uint32_t firstSample = 0, sampleCount = 0, boundary = 0;
    std::uint32_t firstMark = 0, markCount = 0, margin = 0;
    std::uint32_t Begin() const { return margin; }
    std::uint32_t End() const { return sampleCount - margin; }
};

struct VoiceDatabase {
    std::uint32_t rate = kVoiceRate;
    double period = 0;  // analysis period in samples
    std::vector<Diphone> diphones;
    std::vector<PitchMark> marks;
    std::vector<std::int16_t> samples;
    std::unordered_map<std::string, std::size_t> byName;  // "left-right" -> index

    // Null when the database has no such diphone.
    const Diphone* Find(std::string_view left, std::string_view right) const;
    const std::int16_t* SamplesOf(const Diphone& d) const { return samples.data() + d.firstSample; }
    const PitchMark* MarksOf(const Diphone& d) const { return marks.data() + d.firstMark; }
};

// Parses a database image; on failure returns false with the reason in `error`.
bool ParseVoiceDatabase(const std::uint8_t* data, std::size_t size, VoiceDatabase& db,
                        std::string& error);
// Only a regular file of at most kMaxDatabaseBytes, whose header matches its size, is read.
bool LoadVoiceDatabase(const std::string& path, VoiceDatabase& db, std::string& error);
// The image of a database (what the voice builder writes).
std::vector<std::uint8_t> SerializeVoiceDatabase(const VoiceDatabase& db);

}  // namespace mbr
