// Feeds arbitrary bytes as KELMAR.INI to the configuration reader and the console's display
// settings, reading the keys the system reads, the folder-marker ones included.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "crt/console.h"
#include "platform/os/process.h"
#include "speech/config.h"

namespace {

// Holds the INI path chosen once at start-up; each run then rewrites the file at this same path.
std::string& IniPath() {
    static std::string path;
    return path;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/fuzz_config_XXXXXX";
    // mkdtemp replaces the XXXXXX in place, so folder then names the new directory; without it no
    // run could write its file, hence the abort.
    if (::mkdtemp(folder) == nullptr) std::abort();
    ::setenv("KELMAR_WINDIR", folder, 1);
    ::setenv("KELMAR_BACKEND", "headless", 1);
    IniPath() = std::string(folder) + "/KELMAR.INI";
    plat::StartPlatform();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // Opening with "wb" truncates, so no bytes from an earlier input are left behind the new ones.
    std::FILE* file = std::fopen(IniPath().c_str(), "wb");
    if (file == nullptr) return 0;
    std::fwrite(data, 1, size, file);
    std::fclose(file);

    // Besides real names, the list holds one-letter, "@" and empty section and key names, so the
    // reader also meets names that a random file rarely has.
    static const char* const kKeys[][2] = {
        {"KELMAR", "PGMKELMAR"},
        {"KELMAR", "PROG.HTM"},
        {"TRADUTOR", "VELOCIDADE"},
        {"TRADUTOR", "SAPI"},
        {"MUTAGRAF", "DIRMUTAGRAF"},
        {"NOREATTS", "DIR"},
        {"SINTETIZADOR", "DIFONES3"},
        {"T", "K"},
        {"@", "@"},
        {"", ""},
    };
    for (const auto& key : kKeys) {
        const std::string value = ReadConfigValue(key[0], key[1]);
        // Every value goes through both conversions whatever it holds; the results are dropped, so
        // only a crash counts.
        ConfigInteger(value);
        ConfigSwitch(value);
    }
    ReadWindowSettings();
    return 0;
}
