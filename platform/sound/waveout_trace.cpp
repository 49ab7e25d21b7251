#include "platform/sound/waveout_trace.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/os/visible_text.h"

namespace plat {
namespace {

constexpr long kRiffSizeAt = 4;
constexpr long kDataSizeAt = 40;

struct WaveTraceState {
    std::FILE* capture = nullptr;
    std::string capturePath;
    std::uint32_t captured = 0;  // sample bytes written after the header
    bool captureFailed = false;  // said once for capturePath
    std::string logPath;         // the log this process has started afresh
    bool logFailed = false;      // said once for logPath
    WaveFormat format;           // of the capture's header
    // The voices write from their own threads.
    std::recursive_mutex lock;
};

WaveTraceState& Trace() {
    static WaveTraceState state;
    return state;
}

// A trace that cannot be written (a missing or read-only folder, a full disk) is said once on
// standard error, so that a test or a user reading it later does not take "nothing" for silence.
void ReportWriteFailure(bool& reported, const char* what, const std::string& path, int error) {
    if (reported) return;
    reported = true;
    std::fprintf(stderr, "%s %s cannot be written: %s\n", what, plat::VisibleText(path).c_str(),
                 std::strerror(error ? error : EIO));
}

void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteCaptureHeader(std::FILE* file, const WaveFormat& format) {
    std::uint8_t h[44] = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E', 'f', 'm', 't', ' '};
    PutLe(h + 4, 36, 4);
    PutLe(h + 16, 16, 4);
    PutLe(h + 20, static_cast<std::uint32_t>(format.tag), 2);
    PutLe(h + 22, static_cast<std::uint32_t>(format.channels), 2);
    PutLe(h + 24, static_cast<std::uint32_t>(format.rate), 4);
    PutLe(h + 28, static_cast<std::uint32_t>(format.bytesPerSecond), 4);
    PutLe(h + 32, static_cast<std::uint32_t>(format.blockAlign), 2);
    PutLe(h + 34, static_cast<std::uint32_t>(format.bits), 2);
    h[36] = 'd';
    h[37] = 'a';
    h[38] = 't';
    h[39] = 'a';
    std::fwrite(h, 1, sizeof h, file);
}

void WriteSizeAt(std::FILE* file, long at, std::uint32_t value) {
    std::uint8_t b[4];
    PutLe(b, value, 4);
    std::fseek(file, at, SEEK_SET);
    std::fwrite(b, 1, 4, file);
}

void CaptureFailed(WaveTraceState& t) {
    ReportWriteFailure(t.captureFailed, "KELMAR_AUDIO_CAPTURE", t.capturePath, errno);
}

void CloseCapture(WaveTraceState& t) {
    if (t.capture && std::fclose(t.capture) != 0) CaptureFailed(t);
    t.capture = nullptr;
    t.captured = 0;
}

// Writes one line; false with errno set when it did not reach the file.
bool AppendLine(const std::string& path, const std::string& line, bool afresh) {
    errno = 0;
    std::FILE* log = std::fopen(path.c_str(), afresh ? "w" : "a");
    if (!log) return false;
    bool written = std::fprintf(log, "%s\n", line.c_str()) >= 0;
    int error = errno;
    bool closed = std::fclose(log) == 0;
    if (written && !closed) return false;
    errno = error;
    return written;
}

// The log tells about this run only: a log left by an earlier run is emptied when the wave
// output starts (a run that plays nothing leaves an empty log, never an old one), or else by
// the first line. Opened per line so that the log stays complete whichever way the process ends.
bool TakeLogPath(WaveTraceState& t, const char* path) {
    if (t.logPath == path) return false;
    t.logPath = path;
    t.logFailed = false;
    return true;
}

}  // namespace

void StartWaveLog() {
    std::lock_guard<std::recursive_mutex> hold(Trace().lock);
    const char* path = std::getenv("KELMAR_AUDIO_LOG");
    WaveTraceState& t = Trace();
    if (!path || !*path || !TakeLogPath(t, path)) return;
    errno = 0;
    std::FILE* log = std::fopen(path, "w");
    if (!log || std::fclose(log) != 0)
        ReportWriteFailure(t.logFailed, "KELMAR_AUDIO_LOG", path, errno);
}

void TraceWaveLine(const std::string& line) {
    std::lock_guard<std::recursive_mutex> hold(Trace().lock);
    const char* path = std::getenv("KELMAR_AUDIO_LOG");
    if (!path || !*path) return;
    WaveTraceState& t = Trace();
    const bool afresh = TakeLogPath(t, path);
    if (!AppendLine(t.logPath, line, afresh)) {
        ReportWriteFailure(t.logFailed, "KELMAR_AUDIO_LOG", t.logPath, errno);
    }
}

void CaptureWaveOpen(const WaveFormat& format) {
    WaveTraceState& t = Trace();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    const char* path = std::getenv("KELMAR_AUDIO_CAPTURE");
    if (!path || !*path) {
        CloseCapture(t);
        return;
    }
    if (t.capture && t.capturePath == path) return;  // the header keeps the first format
    CloseCapture(t);
    if (t.capturePath != path) t.captureFailed = false;
    t.capturePath = path;
    t.capture = std::fopen(path, "w+b");
    if (!t.capture) {
        CaptureFailed(t);
        return;
    }
    t.format = format;
    WriteCaptureHeader(t.capture, format);
    if (std::fflush(t.capture) != 0 || std::ferror(t.capture)) CaptureFailed(t);
}

void CaptureWaveSamples(const std::uint8_t* samples, std::size_t count) {
    WaveTraceState& t = Trace();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    if (!t.capture || count == 0) return;
    // The RIFF size must stay representable: past 4 GB the capture simply stops growing.
    if (count > 0xFFFFFFFFu - 36u - t.captured) return;
    std::fseek(t.capture, 0, SEEK_END);
    std::fwrite(samples, 1, count, t.capture);
    t.captured += static_cast<std::uint32_t>(count);
    WriteSizeAt(t.capture, kRiffSizeAt, t.captured + 36);
    WriteSizeAt(t.capture, kDataSizeAt, t.captured);
    if (std::fflush(t.capture) != 0 || std::ferror(t.capture)) CaptureFailed(t);
}

namespace {

// One voice sample in the capture's format: 8-bit unsigned or 16-bit signed little-endian.
void AppendSample(std::vector<std::uint8_t>& out, std::int16_t sample, int bits) {
    if (bits == 8) {
        out.push_back(static_cast<std::uint8_t>((sample >> 8) + 128));
        return;
    }
    out.push_back(static_cast<std::uint8_t>(sample & 0xFF));
    out.push_back(static_cast<std::uint8_t>((sample >> 8) & 0xFF));
}

}  // namespace

void CaptureVoiceSamples(const std::int16_t* samples, std::size_t count, int rate) {
    WaveTraceState& t = Trace();
    std::lock_guard<std::recursive_mutex> hold(t.lock);
    if (count == 0 || rate <= 0) return;
    if (!t.capture) CaptureWaveOpen(WaveFormat{1, 1, rate, rate * 2, 2, 16});
    if (!t.capture || t.format.channels != 1) return;
    // Nearest sample at the capture's rate: enough to see and hear what the voice said.
    std::vector<std::uint8_t> out;
    double step = static_cast<double>(rate) / t.format.rate;
    for (double at = 0; at < static_cast<double>(count); at += step)
        AppendSample(out, samples[static_cast<std::size_t>(at)], t.format.bits);
    CaptureWaveSamples(out.data(), out.size());
}

}  // namespace plat
