// A synthesizer library for the binding's tests: every entry point the engine binds, answering
// with a set number of zero samples at each flush (MBROLA_PROBE_SAMPLES, default 100) and, if
// asked, at each line, so that the sizes of the pieces handed to the wave output are known. Built
// once whole and once without appendf0_Phone (PROBE_LACKS_ONE_ENTRY).
#include <cstdlib>
#include <cstring>

#define PROBE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {
int pending = 0;
int error = 0;
int written = 0;
}  // namespace

PROBE_EXPORT int init_MBR(const char* path) {
    return path != nullptr && std::strstr(path, "missing") != nullptr ? -1 : 0;
}
PROBE_EXPORT int init_rename_MBR(const char*, const char*, const char*) {
    return 0;
}
// MBROLA_PROBE_LINE_SAMPLES more samples come with each line written.
PROBE_EXPORT int write_MBR(const char*) {
    ++written;
    const char* count = std::getenv("MBROLA_PROBE_LINE_SAMPLES");
    if (count != nullptr) pending += std::atoi(count);
    return 1;
}
// Lines written since the last reset, for the tests that look at how much was said.
PROBE_EXPORT int probe_written_MBR() {
    return written;
}
PROBE_EXPORT int flush_MBR() {
    const char* count = std::getenv("MBROLA_PROBE_SAMPLES");
    pending += count != nullptr ? std::atoi(count) : 100;
    return 1;
}
PROBE_EXPORT int read_MBR(short* buffer, int wanted) {
    int n = pending < wanted ? pending : wanted;
    std::memset(buffer, 0, sizeof(short) * static_cast<std::size_t>(n > 0 ? n : 0));
    pending -= n;
    return n;
}
PROBE_EXPORT int readtype_MBR(char*, int, int) {
    return 0;
}
PROBE_EXPORT void close_MBR() {}
PROBE_EXPORT int reset_MBR() {
    pending = 0;
    written = 0;
    error = 0;
    return 1;
}
PROBE_EXPORT int lastError_MBR() {
    return error;
}
PROBE_EXPORT int lastErrorStr_MBR(char*, int) {
    return 0;
}
PROBE_EXPORT void setNoError_MBR(int) {}
PROBE_EXPORT int getNoError_MBR() {
    return 0;
}
PROBE_EXPORT void setFreq_MBR(int) {}
PROBE_EXPORT int getFreq_MBR() {
    return 16000;
}
PROBE_EXPORT void setVolumeRatio_MBR(float) {}
PROBE_EXPORT float getVolumeRatio_MBR() {
    return 1;
}
PROBE_EXPORT int getVersion_MBR(char*, int) {
    return 0;
}
PROBE_EXPORT int getDatabaseInfo_MBR(char*, int, int) {
    return 0;
}
PROBE_EXPORT void setParser_MBR(void*) {}
PROBE_EXPORT void* init_Phone(const char*, float) {
    return nullptr;
}
PROBE_EXPORT void reset_Phone(void*) {}
PROBE_EXPORT void close_Phone(void*) {}
#ifndef PROBE_LACKS_ONE_ENTRY
PROBE_EXPORT void appendf0_Phone(void*, float, float) {}
#endif
