// mkmbrola PHONEMES INVENTORY OUTPUT: makes the diphone voice OUTPUT (see
// platform/mbrola/voice_database.h for its format) from the phoneme table and the diphone
// inventory, then reads it back and checks it; any failure ends with status 1 and no file.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "carriers.h"
#include "voice_builder.h"
#include "voice_check.h"

namespace {

// Prints the message and returns exit status 1, so main can return Fail(...) directly.
int Fail(const std::string& message) {
    std::fprintf(stderr, "mkmbrola: %s\n", message.c_str());
    return 1;
}

// The stream state is read after close, so a failure while flushing also gives false.
bool WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: mkmbrola PHONEMES INVENTORY OUTPUT");
    std::string error;
    VoicePhones phones;
    std::vector<DiphoneName> inventory;
    if (!ReadVoicePhones(argv[1], phones, error) ||
        !ReadInventory(argv[2], phones, inventory, error))
        return Fail(error);
    mbr::VoiceDatabase built;
    if (!BuildVoice(inventory, phones, VoiceSettings{}, built, error)) return Fail(error);
    // The check runs on the parsed image, not on built, so it tests the bytes that will be
    // written.
    std::vector<std::uint8_t> image = mbr::SerializeVoiceDatabase(built);
    mbr::VoiceDatabase db;
    if (!mbr::ParseVoiceDatabase(image.data(), image.size(), db, error))
        return Fail("the voice made does not read back: " + error);
    std::vector<VoiceProblem> problems = CheckVoice(db, inventory, phones);
    // At most 40 problems are printed. With MKMBROLA_KEEP set in the environment, the voice is
    // written despite them.
    for (std::size_t i = 0; i < problems.size() && i < 40; ++i)
        std::fprintf(stderr, "mkmbrola: %s\n", problems[i].message.c_str());
    if (!problems.empty() && !std::getenv("MKMBROLA_KEEP"))
        return Fail(std::to_string(problems.size()) + " problems in the voice");
    // Writing to a .part file and then renaming it means OUTPUT is only ever replaced by a
    // completely written image; on failure the partial file is removed.
    std::string temporary = std::string(argv[3]) + ".part";
    if (!WriteFile(temporary, image) || std::rename(temporary.c_str(), argv[3]) != 0) {
        std::remove(temporary.c_str());
        return Fail(std::string(argv[3]) + ": cannot be written");
    }
    std::printf("mkmbrola: %zu diphones, period %.2f samples, %zu samples\n", db.diphones.size(),
                db.period, db.samples.size());
    return 0;
}
