// Pace and smoothness of the diphone voice at each speed level, on a fixed running text
// (data/voice/texto_corrido.txt), spoken the way the console speaks it (SpeakText: words by the
// diphone synthesizer, punctuation by its recordings and pauses) on the headless device, whose
// clock moves on by exactly what is played and waited for.
//   - words per minute: the text's words over the time from its first to its last sound;
//   - where the time goes: sound played and pauses (between words inside the sound, after
//     punctuation outside it);
//   - pitch jumps: the share of voiced 10 ms frames whose pitch differs by more than 8 % from the
//     frame before. The peer is espeak-ng itself, at its default rate, on the same text;
//   - syllable nuclei heard in the sound: a level that drops syllables has fewer than the others.
// The settings are the shipped KELMAR.INI's, natural reading included: a full stop is paused on,
// not named; commas, semicolons and brackets are named.
//
//   voice_pace [share folder] [text]   (default, or "": the data built next to this program and
//                                        the text in the source tree)
#include <unistd.h>

#include <cctype>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/os/clock.h"
#include "platform/os/cp1252.h"
#include "platform/os/files.h"
#include "programs/units.h"
#include "speech/speech.h"
#include "speech/startup.h"
#include "tools/voice/pitch_track.h"
#include "tools/voice/sound.h"
#include "tools/voice/speech_source.h"
#include "tools/voice/syllables.h"

namespace {

constexpr double kJumpStep = 0.08;
constexpr int kPeerRate = 175;  // espeak-ng's default words per minute
constexpr std::size_t kWaveHeader = 44;

struct PaceFigures {
    double seconds = 0;       // from the first sound to the end of the last pause
    double wordsSeconds = 0;  // the same text without its punctuation
    double soundSeconds = 0;  // of it, sound played
    PitchJumps jumps;
    std::size_t nuclei = 0;
};

std::vector<std::string> ReadParagraphs(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> paragraphs;
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line[0] != ';') paragraphs.push_back(line);
    }
    return paragraphs;
}

// A word is a run of non-blanks with a letter in it (punctuation alone is no word).
std::size_t CountWords(const std::vector<std::string>& paragraphs) {
    std::size_t words = 0;
    for (const std::string& p : paragraphs) {
        bool counted = false;  // the current run of non-blanks has been counted
        for (unsigned char c : p) {
            if (c == ' ') {
                counted = false;
            } else if (!counted && (std::isalpha(c) || c >= 0x80)) {
                ++words;
                counted = true;
            }
        }
    }
    return words;
}

std::string DefaultShareFolder() {
    const std::string program = plat::ProgramPath();
    return program.substr(0, program.find_last_of('/')) + "/../share/kelmar";
}

// The capture of the headless device: 8-bit samples after a 44-byte header, as floats; the
// sound's own rate, not the device's (rapid playback changes only the latter).
std::vector<float> ReadCapture(const std::string& path, int& deviceRate) {
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                    std::istreambuf_iterator<char>()};
    deviceRate = kTargetRate;
    if (bytes.size() < kWaveHeader) return {};
    deviceRate = bytes[24] | bytes[25] << 8 | bytes[26] << 16 | bytes[27] << 24;
    std::vector<float> sound;
    for (std::size_t i = kWaveHeader; i < bytes.size(); ++i)
        sound.push_back((int(bytes[i]) - 128) / 128.0f);
    return sound;
}

// The text as words alone: the punctuation, which the console names and pauses after, becomes
// blanks, so that what is timed is the synthesizer's own pace.
std::string WithoutPunctuation(std::string text) {
    for (char& c : text) {
        if (std::string(".,;:!?()").find(c) != std::string::npos) c = ' ';
    }
    return text;
}

double SpeakingSeconds(const std::vector<std::string>& paragraphs, bool words) {
    const std::uint64_t start = plat::TickCount();
    for (const std::string& p : paragraphs)
        SpeakText(plat::Utf8ToCp1252(words ? WithoutPunctuation(p) : p));
    return (plat::TickCount() - start) / 1000.0;
}

PaceFigures MeasureLevel(int level, const std::vector<std::string>& paragraphs) {
    const std::string capture =
        "/tmp/voice_pace_" + std::to_string(::getpid()) + "_" + std::to_string(level) + ".wav";
    ::setenv("KELMAR_AUDIO_CAPTURE", capture.c_str(), 1);
    StartSpeech(level, "");
    PaceFigures figures;
    figures.seconds = SpeakingSeconds(paragraphs, false);
    ::unsetenv("KELMAR_AUDIO_CAPTURE");
    figures.wordsSeconds = SpeakingSeconds(paragraphs, true);
    FinishSpeech();
    int deviceRate = kTargetRate;
    std::vector<float> sound = ReadCapture(capture, deviceRate);
    std::remove(capture.c_str());
    figures.soundSeconds = double(sound.size()) / deviceRate;
    figures.jumps = CountPitchJumps(TrackPitch(sound, kTargetRate), kJumpStep);
    figures.nuclei = CountSyllableNuclei(sound, kTargetRate);
    return figures;
}

PaceFigures MeasurePeer(const std::vector<std::string>& paragraphs) {
    PaceFigures figures;
    if (!StartSpeechSource(kPeerRate)) return figures;
    std::vector<float> all;
    for (const std::string& p : paragraphs) {
        SynthesizedSpeech speech = Synthesize(p);
        std::vector<float> sound = ResampleToTarget(speech.samples, speech.rate);
        all.insert(all.end(), sound.begin(), sound.end());
    }
    StopSpeechSource();
    figures.seconds = figures.soundSeconds = double(all.size()) / kTargetRate;
    figures.wordsSeconds = figures.seconds;
    figures.jumps = CountPitchJumps(TrackPitch(all, kTargetRate), kJumpStep);
    figures.nuclei = CountSyllableNuclei(all, kTargetRate);
    return figures;
}

void Report(const std::string& name, const PaceFigures& f, std::size_t words) {
    std::printf("%-14s %6.0f %8.0f %8.1f %8.1f %8.1f %9zu %7zu %7.2f %% %7zu\n", name.c_str(),
                words / (f.seconds / 60), words / (f.wordsSeconds / 60), f.seconds, f.soundSeconds,
                f.seconds - f.soundSeconds, f.jumps.voicedFrames, f.jumps.jumps,
                100 * f.jumps.Share(), f.nuclei);
}

}  // namespace

int main(int argc, char** argv) {
    const std::string share = argc > 1 && *argv[1] ? argv[1] : DefaultShareFolder();
    const std::string textPath =
        argc > 2 && *argv[2] ? argv[2]
                             : std::string(KELMAR_SOURCE_DIR) + "/data/voice/texto_corrido.txt";
    const std::vector<std::string> paragraphs = ReadParagraphs(textPath);
    const std::size_t words = CountWords(paragraphs);
    if (words == 0) {
        std::fprintf(stderr, "voice_pace: no text in %s\n", textPath.c_str());
        return 1;
    }
    ::setenv("KELMAR_BACKEND", "headless", 1);
    ::setenv("KELMAR_WINDIR", share.c_str(), 1);
    ::unsetenv("KELMAR_KEYS");
    ::unsetenv("KELMAR_AUDIO_LOG");
    ::unsetenv("KELMAR_REALTIME");
    StartUnits();
    std::printf("%zu words in %zu paragraphs of %s; voice data in %s\n", words, paragraphs.size(),
                textPath.c_str(), share.c_str());
    std::printf("%-14s %6s %8s %8s %8s %8s %9s %7s %9s %7s\n", "voice", "wpm", "words", "total s",
                "sound s", "pauses s", "voiced", "jumps", "jumps", "nuclei");
    for (int level = 1; level <= 5; ++level)
        Report("level " + std::to_string(level), MeasureLevel(level, paragraphs), words);
    Report("espeak-ng " + std::to_string(kPeerRate), MeasurePeer(paragraphs), words);
    return 0;
}
