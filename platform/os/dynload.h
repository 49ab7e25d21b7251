// Loading a library at run time by its Windows name. "NAME.dll" is this machine's
// "libNAME.so": looked for first beside the running program (as built), then in the private
// library folder of an installation (the program's ../lib/kelmar, where only our programs look),
// then along the system's library search path (LD_LIBRARY_PATH, the cache, the standard folders).
#pragma once
#include <string>

namespace plat {

using LibraryHandle = void*;  // null: not loaded

// Null when no such library can be loaded.
LibraryHandle LoadLibrary(const std::string& name);
// The address of an exported entry point, or null.
void* LibraryEntry(LibraryHandle library, const char* name);
void FreeLibrary(LibraryHandle library);
// The file name a Windows library name stands for ("mbrola.dll" -> "libmbrola.so").
std::string SharedLibraryFileName(const std::string& name);

}  // namespace plat
