/*
 * Reads, checks and writes the voice database image. ParseVoiceDatabase takes a whole image from
 * memory, while LoadVoiceDatabase reads the header first, checks its counts against the file's
 * size, then reads the record and mark tables into a buffer and the samples straight into
 * `db.samples`. Both paths end in ReadHeader and ParseTables, and ParseTables must fill `db.marks`
 * before it checks any record, since CheckMarks reads them. SerializeVoiceDatabase writes the same
 * layout back, with the records in name order.
 */
#include "voice_database.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cmath>
#include <cstring>

namespace mbr {

namespace {

// The top byte is widened before its shift: as a promoted int, a byte of 0x80 or more shifted by
// 24 would not fit. Bytes 80 3E 00 00 give 16000.
std::uint32_t U32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

void PutU32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// The name is zero-filled to four bytes, which is the field ReadName expects.
void PutName(std::vector<std::uint8_t>& out, const std::string& name) {
    for (std::size_t i = 0; i < 4; ++i) out.push_back(i < name.size() ? name[i] : 0);
}

// ReadName refuses '-' in names, so a key such as "a-b" splits only one way.
std::string Key(std::string_view left, std::string_view right) {
    std::string key(left);
    key += '-';
    key += right;
    return key;
}

// A name field: 1 to 3 printable characters, zero-filled.
bool ReadName(const std::uint8_t* p, std::string& name) {
    // Four non-zero bytes give n = 4, which is more than kMaxPhoneName and refused. Any byte after
    // the first zero must also be zero.
    std::size_t n = 0;
    while (n < 4 && p[n] != 0) ++n;
    if (n == 0 || n > kMaxPhoneName) return false;
    for (std::size_t i = n; i < 4; ++i) {
        if (p[i] != 0) return false;
    }
    for (std::size_t i = 0; i < n; ++i) {
        if (p[i] <= ' ' || p[i] == '-' || p[i] >= 0x7F) return false;
    }
    name.assign(reinterpret_cast<const char*>(p), n);
    return true;
}

struct Counts {
    std::uint32_t diphones = 0, marks = 0, samples = 0;
};

// `size` is the whole file's; `data` holds at least its first `available` bytes.
bool ReadHeader(const std::uint8_t* data, std::size_t available, std::size_t size,
                VoiceDatabase& db, Counts& c, std::string& error) {
    // In LoadVoiceDatabase, `available` is the file size capped at the header's size, so a file
    // shorter than 32 bytes fails here.
    if (available < kHeaderBytes || std::memcmp(data, kDatabaseMagic, 8) != 0) {
        error = "not a voice database (no KMBRDB1 header)";
        return false;
    }
    db.rate = U32(data + 8);
    std::uint32_t period256 = U32(data + 12);
    c = {U32(data + 16), U32(data + 20), U32(data + 24)};
    // The period is stored in 1/256 samples: 25600 gives 100.0.
    db.period = period256 / 256.0;
    if (db.rate != kVoiceRate) {
        error = "sample rate " + std::to_string(db.rate) + " is not 16000";
        return false;
    }
    if (db.period < 20 || db.period > 400) {
        error = "analysis period out of range";
        return false;
    }
    if (c.diphones == 0 || c.diphones > kMaxDiphones) {
        error = "diphone count out of range";
        return false;
    }
    // The sum is taken in 64 bits so that counts near 2^32 cannot wrap. One diphone, 10 marks and
    // 1000 samples need 32 + 32 + 40 + 2000 = 2104 bytes.
    std::uint64_t need = kHeaderBytes + std::uint64_t{c.diphones} * kRecordBytes +
                         std::uint64_t{c.marks} * 4 + std::uint64_t{c.samples} * 2;
    if (need != size) {
        error = "file size " + std::to_string(size) + " does not match its counts";
        return false;
    }
    return true;
}

// The offsets must rise strictly and stay inside the diphone's own samples. ReadRecord has already
// checked the range of `firstMark`, so each index is within `db.marks`.
bool CheckMarks(const VoiceDatabase& db, const Diphone& d) {
    std::uint32_t previous = 0;
    for (std::uint32_t i = 0; i < d.markCount; ++i) {
        std::uint32_t at = db.marks[d.firstMark + i].offset;
        if (at >= d.sampleCount || (i > 0 && at <= previous)) return false;
        previous = at;
    }
    return true;
}

bool ReadRecord(const std::uint8_t* p, const Counts& c, Diphone& d) {
    if (!ReadName(p, d.left) || !ReadName(p + 4, d.right)) return false;
    d.firstSample = U32(p + 8);
    d.sampleCount = U32(p + 12);
    d.boundary = U32(p + 16);
    d.firstMark = U32(p + 20);
    d.markCount = U32(p + 24);
    d.margin = U32(p + 28);
    if (d.sampleCount == 0 || d.sampleCount > kMaxDiphoneSamples) return false;
    // The subtraction keeps `firstSample + sampleCount` from overflowing; the test before it keeps
    // the subtraction itself from wrapping.
    if (d.firstSample > c.samples || c.samples - d.firstSample < d.sampleCount) return false;
    // A margin under half the samples keeps Begin() below End(), and the boundary must fall
    // between them.
    if (d.margin >= d.sampleCount / 2 || d.boundary < d.Begin() || d.boundary > d.End())
        return false;
    if (d.markCount == 0 || d.firstMark > c.marks || c.marks - d.firstMark < d.markCount)
        return false;
    return true;
}

}  // namespace

const Diphone* VoiceDatabase::Find(std::string_view left, std::string_view right) const {
    auto it = byName.find(Key(left, right));
    return it == byName.end() ? nullptr : &diphones[it->second];
}

namespace {

// The samples are stored little-endian: on such a host the file's bytes are already the values.
void SamplesFromFile(const std::uint8_t* from, std::int16_t* to, std::size_t count) {
    if (count == 0) return;  // an empty table has no storage, and memcpy may not take null
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(to, from, count * 2);
    } else {
        for (std::size_t i = 0; i < count; ++i)
            to[i] = static_cast<std::int16_t>(from[2 * i] | (from[2 * i + 1] << 8));
    }
}

// The records and marks (they follow each other in the file), checked; the samples are already
// in `db`.
bool ParseTables(const std::uint8_t* records, const Counts& c, VoiceDatabase& db,
                 std::string& error) {
    // In the file, the marks come right after the diphone records.
    const std::uint8_t* marks = records + std::size_t{c.diphones} * kRecordBytes;
    db.marks.resize(c.marks);
    for (std::uint32_t i = 0; i < c.marks; ++i) {
        std::uint32_t v = U32(marks + 4 * std::size_t{i});
        // Bit 31 is the voiced flag, and the other 31 bits are the offset.
        db.marks[i] = {v & ~kVoicedBit, (v & kVoicedBit) != 0};
    }
    db.diphones.resize(c.diphones);
    db.byName.reserve(c.diphones);
    for (std::uint32_t i = 0; i < c.diphones; ++i) {
        Diphone& d = db.diphones[i];
        // ReadRecord runs first and short-circuits, so CheckMarks only sees a mark range that has
        // been validated.
        if (!ReadRecord(records + std::size_t{i} * kRecordBytes, c, d) || !CheckMarks(db, d)) {
            error = "diphone record " + std::to_string(i + 1) + " is damaged";
            return false;
        }
        // Each diphone is indexed under its position in the file. A second record with the same
        // pair of names is refused.
        if (!db.byName.emplace(Key(d.left, d.right), i).second) {
            error = "diphone " + Key(d.left, d.right) + " is stored twice";
            return false;
        }
    }
    return true;
}

std::size_t TableBytes(const Counts& c) {
    return std::size_t{c.diphones} * kRecordBytes + std::size_t{c.marks} * 4;
}

}  // namespace

bool ParseVoiceDatabase(const std::uint8_t* data, std::size_t size, VoiceDatabase& db,
                        std::string& error) {
    db = VoiceDatabase{};
    Counts c;
    // The whole image is in memory, so what is available and the file size are the same.
    if (!ReadHeader(data, size, size, db, c, error)) return false;
    const std::uint8_t* records = data + kHeaderBytes;
    db.samples.resize(c.samples);
    // ReadHeader has checked that the size matches the counts exactly, so the sample region after
    // the tables lies inside `data`.
    SamplesFromFile(records + TableBytes(c), db.samples.data(), c.samples);
    return ParseTables(records, c, db, error);
}

namespace {

// Opened without waiting for a writer (a FIFO would block the open), then taken only when it is
// a regular file of at most kMaxDatabaseBytes: a device such as /dev/zero would never end.
int OpenRegularFile(const std::string& path, std::size_t& size, std::string& error) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = path + ": cannot be opened";
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        error = path + ": not a regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > kMaxDatabaseBytes) {
        error = path + ": " + std::to_string(st.st_size) + " bytes, more than a voice database" +
                " may have (" + std::to_string(kMaxDatabaseBytes) + ")";
    } else {
        size = static_cast<std::size_t>(st.st_size);
        return fd;
    }
    ::close(fd);
    return -1;
}

bool ReadExactly(int fd, std::uint8_t* out, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        // A read interrupted by a signal is retried. End of file before `size` bytes, as in a file
        // that shrank after fstat, gives false.
        const ssize_t got = ::read(fd, out + done, size - done);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return false;
        done += static_cast<std::size_t>(got);
    }
    return true;
}

// Megabytes of samples, touched page by page, cost thousands of page faults; where the system
// gives huge pages on request, the buffer asks for them (only the whole 2 MiB pages inside it).
void ReserveSamples(std::vector<std::int16_t>& samples, std::size_t count) {
    samples.reserve(count);
    constexpr std::uintptr_t kHuge = std::uintptr_t{2} << 20;
    const auto begin = reinterpret_cast<std::uintptr_t>(samples.data());
    // `first` rounds the buffer's start up to a 2 MiB boundary and `last` rounds its end down.
    // With a start of 0x201000 and 6 MiB of samples, the span is 0x400000 to 0x800000.
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + count * 2) & ~(kHuge - 1);
    // A buffer with no whole huge page inside it makes no call.
    if (last > first)
        ::madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);  // a hint only
}

// The samples, most of the file, are read straight into their place: no image of the whole file
// is held, copied and converted.
bool ReadBody(int fd, const Counts& c, std::vector<std::uint8_t>& tables, VoiceDatabase& db) {
    tables.resize(TableBytes(c));
    if (!ReadExactly(fd, tables.data(), tables.size())) return false;
    // The reserve comes before the resize, so the resize does not move the buffer that the hint
    // was given for.
    ReserveSamples(db.samples, c.samples);
    db.samples.resize(c.samples);
    auto* bytes = reinterpret_cast<std::uint8_t*>(db.samples.data());
    // The bytes land in the sample vector as they are. Only on a big-endian host are they
    // converted, from a copy.
    if (!ReadExactly(fd, bytes, std::size_t{c.samples} * 2)) return false;
    if constexpr (std::endian::native != std::endian::little) {
        std::vector<std::uint8_t> raw(bytes, bytes + std::size_t{c.samples} * 2);
        SamplesFromFile(raw.data(), db.samples.data(), c.samples);
    }
    return true;
}

}  // namespace

bool LoadVoiceDatabase(const std::string& path, VoiceDatabase& db, std::string& error) {
    std::size_t size = 0;
    const int fd = OpenRegularFile(path, size, error);
    if (fd < 0) return false;
    db = VoiceDatabase{};
    // The header is checked against the file's size before the rest is read.
    std::uint8_t header[kHeaderBytes];
    // A file shorter than the header is read as far as it goes, and then ReadHeader refuses it.
    const std::size_t headerBytes = std::min(size, kHeaderBytes);
    Counts counts;
    bool ok = ReadExactly(fd, header, headerBytes);
    // If the read failed, `ok` is false, so ReadHeader is skipped and the failure is reported
    // below as unreadable.
    if (ok && !ReadHeader(header, headerBytes, size, db, counts, error)) {
        ::close(fd);
        error = path + ": " + error;
        return false;
    }
    std::vector<std::uint8_t> tables;
    ok = ok && ReadBody(fd, counts, tables, db);
    ::close(fd);
    if (!ok) {
        error = path + ": cannot be read";
        return false;
    }
    // The tables are checked after the file is closed, from the buffer.
    if (!ParseTables(tables.data(), counts, db, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

std::vector<std::uint8_t> SerializeVoiceDatabase(const VoiceDatabase& db) {
    std::vector<std::uint8_t> out(kDatabaseMagic, kDatabaseMagic + 8);
    PutU32(out, db.rate);
    // This is the inverse of the header's division: 100.0 samples is written as 25600.
    PutU32(out, static_cast<std::uint32_t>(std::lround(db.period * 256)));
    PutU32(out, static_cast<std::uint32_t>(db.diphones.size()));
    PutU32(out, static_cast<std::uint32_t>(db.marks.size()));
    PutU32(out, static_cast<std::uint32_t>(db.samples.size()));
    // The reserved word is written as zero.
    PutU32(out, 0);
    // Only the order of the records changes. Their sample and mark positions are absolute, so
    // sorting leaves the data they point to unchanged. `byName` is not written and is rebuilt when
    // the image is read.
    std::vector<std::size_t> order(db.diphones.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        const Diphone& x = db.diphones[a];
        const Diphone& y = db.diphones[b];
        return x.left != y.left ? x.left < y.left : x.right < y.right;
    });
    for (std::size_t i : order) {
        const Diphone& d = db.diphones[i];
        PutName(out, d.left);
        PutName(out, d.right);
        for (std::uint32_t v :
             {d.firstSample, d.sampleCount, d.boundary, d.firstMark, d.markCount, d.margin})
            PutU32(out, v);
    }
    // The voiced flag is put back into bit 31 of the offset.
    for (const PitchMark& m : db.marks) PutU32(out, m.offset | (m.voiced ? kVoicedBit : 0));
    for (std::int16_t s : db.samples) {
        out.push_back(static_cast<std::uint8_t>(s & 0xFF));
        out.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
    }
    return out;
}

}  // namespace mbr
