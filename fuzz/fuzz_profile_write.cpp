// Feeds arbitrary bytes as a profile file, sets a value in it, and reads it back: whatever the
// file held, the reader must then give the value written, and a second value written to another
// key must leave the first one as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz/profile_fuzz_file.h"
#include "platform/os/cp1252.h"
#include "platform/os/profile.h"
#include "platform/os/profile_write.h"

using profile_fuzz::ProfileFile;

namespace {

void Check(bool ok) {
    if (!ok) std::abort();
}

std::string Read(const char* section, const char* key) {
    return plat::GetProfileString(section, key, "<none>", 4096, ProfileFile());
}

// A name made of the input's letters, so that the names in the file are met often.
std::string NameFrom(const std::string& text, std::size_t from) {
    std::string name;
    for (std::size_t i = from; i < text.size() && name.size() < 6; ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z')) name += c;
    }
    return name.empty() ? "FALA" : name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    profile_fuzz::MakeProfileFolder("/tmp/fuzz_profile_write_XXXXXX");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const std::string changed = plat::ProfileTextWithValue(text, "FALA", "ECO", "PALAVRAS");
    if (!profile_fuzz::WriteProfileFile(changed.data(), changed.size())) return 0;
    // A file saved as UTF-16 is refused by the writer and read otherwise by the reader.
    if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) || (data[0] == 0xFE && data[1] == 0xFF)))
        return 0;
    Check(Read("FALA", "ECO") == "PALAVRAS");

    const std::string section = NameFrom(text, 0), key = NameFrom(text, size / 2);
    std::string error;
    Check(plat::WriteProfileString(section, key, "x1", ProfileFile(), error));
    Check(Read(section.c_str(), key.c_str()) == "x1");
    if (!(plat::EqualIgnoringCase(section, "FALA") && plat::EqualIgnoringCase(key, "ECO")))
        Check(Read("FALA", "ECO") == "PALAVRAS");
    return 0;
}
