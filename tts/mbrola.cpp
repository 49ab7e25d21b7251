/*
 * Binds the synthesizer library's entry points into one static table that every caller reads
 * through Mbrola(). LoadMbrola first unloads any earlier library, binds into a local table and
 * commits it only when every entry point was found, so the shared table is either fully bound or
 * empty. The file also resolves where a voice database is installed, from the registry.
 */
#include "tts/mbrola.h"

#include "tts/minireg.h"

namespace tts {

namespace {

MbrolaBinding& Binding() {
    static MbrolaBinding binding;
    return binding;
}

template <typename F>
bool Bind(plat::LibraryHandle library, const char* name, F& entry) {
    entry = reinterpret_cast<F>(plat::LibraryEntry(library, name));
    return entry != nullptr;
}

// The && chain stops at the first missing name, and LoadMbrola throws away the local table it was
// filling.
bool BindAll(plat::LibraryHandle l, MbrolaBinding& b) {
    return Bind(l, "init_MBR", b.init_MBR) && Bind(l, "init_rename_MBR", b.init_rename_MBR) &&
           Bind(l, "write_MBR", b.write_MBR) && Bind(l, "flush_MBR", b.flush_MBR) &&
           Bind(l, "read_MBR", b.read_MBR) && Bind(l, "readtype_MBR", b.readtype_MBR) &&
           Bind(l, "close_MBR", b.close_MBR) && Bind(l, "reset_MBR", b.reset_MBR) &&
           Bind(l, "lastError_MBR", b.lastError_MBR) &&
           Bind(l, "lastErrorStr_MBR", b.lastErrorStr_MBR) &&
           Bind(l, "setNoError_MBR", b.setNoError_MBR) &&
           Bind(l, "getNoError_MBR", b.getNoError_MBR) && Bind(l, "setFreq_MBR", b.setFreq_MBR) &&
           Bind(l, "getFreq_MBR", b.getFreq_MBR) &&
           Bind(l, "setVolumeRatio_MBR", b.setVolumeRatio_MBR) &&
           Bind(l, "getVolumeRatio_MBR", b.getVolumeRatio_MBR) &&
           Bind(l, "getVersion_MBR", b.getVersion_MBR) &&
           Bind(l, "getDatabaseInfo_MBR", b.getDatabaseInfo_MBR) &&
           Bind(l, "setParser_MBR", b.setParser_MBR) && Bind(l, "init_Phone", b.init_Phone) &&
           Bind(l, "reset_Phone", b.reset_Phone) && Bind(l, "close_Phone", b.close_Phone) &&
           Bind(l, "appendf0_Phone", b.appendf0_Phone);
}

}  // namespace

bool LoadMbrola(const std::string& library) {
    UnloadMbrola();
    plat::LibraryHandle handle = plat::LoadLibrary(library);
    if (handle == nullptr) return false;
    MbrolaBinding bound;
    if (!BindAll(handle, bound)) {
        plat::FreeLibrary(handle);
        return false;
    }
    bound.library = handle;
    Binding() = bound;
    return true;
}

void UnloadMbrola() {
    // Resetting the whole table clears the handle, so MbrolaLoaded reports false afterwards.
    plat::FreeLibrary(Binding().library);
    Binding() = MbrolaBinding{};
}

const MbrolaBinding& Mbrola() {
    return Binding();
}

bool MbrolaLoaded() {
    return Binding().library != nullptr;
}

std::size_t LastCharPos(char c, std::string_view text) {
    // For "a/b/c" and '/', rfind gives 3, so the result is 4; with no match the result is 0.
    std::size_t at = text.rfind(c);
    return at == std::string_view::npos ? 0 : at + 1;
}

std::string ResolveDatabasePath(const std::string& name) {
    std::string path = name;
    // The key ends in a backslash, so its default value is read. When the read fails, path keeps
    // the name, because RegReadString leaves it untouched.
    std::string key = std::string(kMbrolaDatabasesKey) + name + "\\";
    if (RegReadString(plat::RegistryRoot::kLocalMachine, key, path) && path.empty())
        path = "c:\\tarvel\\noreatts\\br4";
    return path;
}

}  // namespace tts
