/*
 * Checks the engine's binding to the synthesizer library. A load succeeds only when the library
 * opens and every entry point resolves, a failed load leaves nothing bound, and unloading clears
 * the entry points and may be repeated. Windows library names are mapped to shared object file
 * names before loading.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/os/dynload.h"
#include "platform/os/files.h"
#include "tts/mbrola.h"

namespace {

// After a load each listed entry point must be non-null, and after an unload the binding reports
// itself unloaded with init_MBR back to null.
TEST(MbrolaBinding, TakesTheLibraryWithAllItsEntryPoints) {
    ASSERT_TRUE(tts::LoadMbrola());
    const tts::MbrolaBinding& m = tts::Mbrola();
    EXPECT_TRUE(tts::MbrolaLoaded());
    const void* entries[] = {
        reinterpret_cast<const void*>(m.init_MBR), reinterpret_cast<const void*>(m.appendf0_Phone),
        reinterpret_cast<const void*>(m.read_MBR), reinterpret_cast<const void*>(m.setParser_MBR)};
    for (const void* e : entries) EXPECT_NE(e, nullptr);
    tts::UnloadMbrola();
    EXPECT_FALSE(tts::MbrolaLoaded());
    EXPECT_EQ(tts::Mbrola().init_MBR, nullptr);
    tts::UnloadMbrola();  // twice is harmless
}

TEST(MbrolaBinding, RefusesALibraryLackingOneEntryPoint) {
    // The probe is bound first, so the refused partial load must also drop that earlier binding:
    // MbrolaLoaded is false afterwards.
    ASSERT_TRUE(tts::LoadMbrola("mbrola_probe.dll"));  // the same library, whole
    EXPECT_FALSE(tts::LoadMbrola("mbrola_partial.dll"));
    EXPECT_FALSE(tts::MbrolaLoaded());
    EXPECT_EQ(tts::Mbrola().init_MBR, nullptr);
}

TEST(MbrolaBinding, RefusesWhatCannotBeLoaded) {
    namespace fs = std::filesystem;
    // By the mapping tested below, "mbrola_garbage.dll" becomes "libmbrola_garbage.so", so the
    // loader finds a file beside the program that is not a library.
    fs::path beside = fs::path(plat::ProgramPath()).parent_path() / "libmbrola_garbage.so";
    std::ofstream(beside) << "not a library";
    // The empty name is refused like the other two.
    for (const char* name : {"no_such_library.dll", "mbrola_garbage.dll", ""}) {
        EXPECT_FALSE(tts::LoadMbrola(name)) << name;
        EXPECT_FALSE(tts::MbrolaLoaded()) << name;
    }
    fs::remove(beside);
}

// The path before the last backslash is dropped, ".dll" in either case becomes ".so" with "lib" in
// front, the stem keeps its case, and a ".so" name stays as it is.
TEST(MbrolaBinding, WindowsLibraryNamesMapToSharedObjects) {
    const std::pair<const char*, const char*> cases[] = {
        {"mbrola.dll", "libmbrola.so"},
        {"MBROLA.DLL", "libMBROLA.so"},
        {"c:\\tarvel\\mbrola.dll", "libmbrola.so"},
        {"libother.so", "libother.so"},
    };
    for (const auto& [name, file] : cases) EXPECT_EQ(plat::SharedLibraryFileName(name), file);
}

// For "a\\b\\c" the last backslash is at index 3, so the result is 4; a character that is absent,
// or an empty text, gives 0.
TEST(MbrolaBinding, LastCharPosCountsFromOne) {
    const std::tuple<char, const char*, std::size_t> cases[] = {
        {'\\', "a\\b\\c", 4}, {'\\', "abc", 0}, {'x', "x", 1}, {'x', "", 0}, {'a', "aaa", 3}};
    for (const auto& [c, text, pos] : cases) EXPECT_EQ(tts::LastCharPos(c, text), pos) << text;
}

}  // namespace
