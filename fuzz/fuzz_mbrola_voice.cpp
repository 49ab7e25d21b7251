// Arbitrary bytes as a voice database of the synthesizer library; a database that is taken
// then speaks a few phonemes made of its own names, which must come out at their length.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "synthesis.h"
#include "voice_database.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mbr::VoiceDatabase db;
    std::string error;
    if (!mbr::ParseVoiceDatabase(data, size, db, error)) return 0;
    const mbr::Diphone& d = db.diphones.front();
    mbr::Synthesis s;
    s.db = &db;
    for (const char* name : {d.left.c_str(), d.right.c_str(), d.left.c_str()})
        mbr::AddPhoneme(s, {name, 37, {{50, 90}}});
    mbr::Advance(s);
    mbr::FlushSynthesis(s);
    if (s.ready.size() != 16 * 111) std::abort();
    return 0;
}
