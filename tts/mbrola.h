// Module mbrola: the binding to the diphone synthesizer library "mbrola.dll" (on this machine
// libmbrola.so, see platform/os/dynload.h), loaded when the engine starts, and where its voice
// database is installed.
#pragma once
#include <string>
#include <string_view>

#include "platform/os/dynload.h"

namespace tts {

// The entry points, as the engine calls them. Those the engine does not call are bound all the
// same: a library without one of them is not taken.
struct MbrolaBinding {
    plat::LibraryHandle library = nullptr;
    int (*init_MBR)(const char* databasePath) = nullptr;
    int (*init_rename_MBR)(const char*, const char*, const char*) = nullptr;
    int (*write_MBR)(const char* line) = nullptr;
    int (*flush_MBR)() = nullptr;
    int (*read_MBR)(short* buffer, int wanted) = nullptr;
    int (*readtype_MBR)(char*, int, int) = nullptr;
    void (*close_MBR)() = nullptr;
    int (*reset_MBR)() = nullptr;
    int (*lastError_MBR)() = nullptr;
    int (*lastErrorStr_MBR)(char*, int) = nullptr;
    void (*setNoError_MBR)(int noError) = nullptr;
    int (*getNoError_MBR)() = nullptr;
    void (*setFreq_MBR)(int) = nullptr;
    int (*getFreq_MBR)() = nullptr;
    void (*setVolumeRatio_MBR)(float) = nullptr;
    float (*getVolumeRatio_MBR)() = nullptr;
    int (*getVersion_MBR)(char*, int) = nullptr;
    int (*getDatabaseInfo_MBR)(char*, int, int) = nullptr;
    void (*setParser_MBR)(void*) = nullptr;
    void* (*init_Phone)(const char*, float) = nullptr;
    void (*reset_Phone)(void*) = nullptr;
    void (*close_Phone)(void*) = nullptr;
    void (*appendf0_Phone)(void*, float, float) = nullptr;
};

inline constexpr const char* kMbrolaLibrary = "mbrola.dll";

// Loads the library and binds all 23 entry points; false, with nothing loaded, when it cannot
// be loaded or lacks one of them.
bool LoadMbrola(const std::string& library = kMbrolaLibrary);
void UnloadMbrola();
const MbrolaBinding& Mbrola();
bool MbrolaLoaded();

// 1-based position of the last `c` in `text`, 0 when there is none.
std::size_t LastCharPos(char c, std::string_view text);

inline constexpr const char* kDefaultDatabase = "br4";
inline constexpr const char* kMbrolaDatabasesKey = "SOFTWARE\\TCTS\\Mbrola\\databases\\";
// Where the database `name` is installed, from the registry: its key's default value, "the
// standard place" when that is empty, the name itself when the registry has no entry.
std::string ResolveDatabasePath(const std::string& name);

}  // namespace tts
