/*
 * Loads shared libraries asked for by Windows name. SharedLibraryFileName turns the name into a
 * file name, and LoadLibrary tries that file beside the program, then in ../lib/kelmar, then along
 * the loader's own search.
 */
#include "platform/os/dynload.h"

#include <dlfcn.h>

#include <cctype>

#include "platform/os/files.h"

namespace plat {

namespace {

bool EndsWithDll(const std::string& name) {
    if (name.size() < 4) return false;
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".dll";
}

std::string ProgramFolder() {
    std::string program = ProgramPath();
    std::size_t slash = program.find_last_of('/');
    return slash == std::string::npos ? "." : program.substr(0, slash);
}

}  // namespace

std::string SharedLibraryFileName(const std::string& name) {
    // Either separator ends the folder part, so "C:\x\MBROLA.DLL" gives "libMBROLA.so" with its
    // case kept; a name that is not .dll comes back bare.
    std::size_t slash = name.find_last_of("\\/");
    std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
    if (!EndsWithDll(base)) return base;
    return "lib" + base.substr(0, base.size() - 4) + ".so";
}

LibraryHandle LoadLibrary(const std::string& name) {
    std::string file = SharedLibraryFileName(name);
    // A name ending in a separator leaves nothing to load.
    if (file.empty()) return nullptr;
    // Missing files are skipped. An empty ProgramPath makes these paths relative to the current
    // folder.
    for (const char* folder : {"/", "/../lib/kelmar/"}) {
        std::string path = ProgramFolder() + folder + file;
        if (!FileExists(path)) continue;
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    }
    // A bare name without a slash makes dlopen search the system's library path.
    return dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
}

void* LibraryEntry(LibraryHandle library, const char* name) {
    return library == nullptr ? nullptr : dlsym(library, name);
}

void FreeLibrary(LibraryHandle library) {
    if (library != nullptr) dlclose(library);
}

}  // namespace plat
