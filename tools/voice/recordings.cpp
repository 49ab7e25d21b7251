/*
 * Turns a list file into 8-bit wave files, one per entry: speech shaped from the entry's text, or
 * two sine waves sounded together. Each run reads the whole list first and stops at the first
 * entry that fails, reporting it on stderr; files written before that entry stay.
 */
#include "recordings.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>

#include "list_file.h"
#include "sound.h"
#include "speech_source.h"

namespace {

// How long a tone sounds and how long its rise and fall last, in samples.
constexpr int kToneSamples = kTargetRate * 18 / 100;
// At kTargetRate these come to 1984 samples of tone and 55 samples of ramp, about 180 ms and 5 ms.
constexpr int kToneRamp = kTargetRate * 5 / 1000;

bool Fail(const std::string& message) {
    std::fprintf(stderr, "mkvoice: %s\n", message.c_str());
    return false;
}

// Silence is trimmed, keeping 10 ms of it, before compression, so only the spoken part is
// shortened; the 2 ms fades come after the gain, so the first and last samples end at zero.
std::vector<float> SpeakText(const std::string& text, double tempo) {
    SynthesizedSpeech speech = Synthesize(text);
    std::vector<float> sound = ResampleToTarget(speech.samples, speech.rate);
    TrimSilence(sound, kSilenceThreshold, kTargetRate / 100);
    sound = CompressTime(sound, tempo);
    for (float& v : sound) v *= kSpeechGain;
    FadeEnds(sound, kTargetRate / 500);
    return sound;
}

std::vector<float> DualTone(double low, double high) {
    std::vector<float> tone(kToneSamples);
    for (int i = 0; i < kToneSamples; ++i) {
        double t = static_cast<double>(i) / kTargetRate;
        // Each tone at 0.45 keeps the sum within -0.9..0.9, so ToUnsigned8 never has to clamp.
        tone[i] = static_cast<float>(0.45 * std::sin(2 * std::numbers::pi * low * t) +
                                     0.45 * std::sin(2 * std::numbers::pi * high * t));
    }
    FadeEnds(tone, kToneRamp);
    return tone;
}

std::string Where(const std::string& path, const ListEntry& e) {
    return path + ":" + std::to_string(e.line) + ": ";
}

}  // namespace

bool MakeRecordings(const std::string& listPath, const std::string& outDir, int wordsPerMinute,
                    double tempo) {
    std::vector<ListEntry> entries;
    std::string error;
    if (!ReadListFile(listPath, entries, error)) return Fail(error);
    if (!StartSpeechSource(wordsPerMinute)) return Fail("espeak-ng pt-br voice not available");
    for (const ListEntry& e : entries) {
        if (e.rest.empty()) return Fail(Where(listPath, e) + "no text for " + e.name);
        std::vector<float> sound = SpeakText(e.rest, tempo);
        // Fewer than 551 samples (50 ms) left after trimming and compression is taken as a failed
        // synthesis.
        if (sound.size() < kTargetRate / 20)
            return Fail(Where(listPath, e) + "the voice said almost nothing for " + e.name);
        if (!WriteWave8(outDir + "/" + e.name + ".wav", ToUnsigned8(sound)))
            return Fail(outDir + "/" + e.name + ".wav: cannot be written");
    }
    return true;
}

bool MakeDtmfTones(const std::string& listPath, const std::string& outDir) {
    std::vector<ListEntry> entries;
    std::string error;
    if (!ReadListFile(listPath, entries, error)) return Fail(error);
    for (const ListEntry& e : entries) {
        std::vector<std::string> hz = SplitWords(e.rest);
        // A field that is not a number reads as 0 and, like a wrong count of fields, fails the
        // check below.
        double low = hz.size() == 2 ? std::atof(hz[0].c_str()) : 0;
        double high = hz.size() == 2 ? std::atof(hz[1].c_str()) : 0;
        // Both frequencies must lie from 100 Hz up to below 5512 Hz, half the target rate.
        if (low < 100 || high < 100 || low >= kTargetRate / 2 || high >= kTargetRate / 2)
            return Fail(Where(listPath, e) + "expected two frequencies in Hz");
        if (!WriteWave8(outDir + "/" + e.name + ".wav", ToUnsigned8(DualTone(low, high))))
            return Fail(outDir + "/" + e.name + ".wav: cannot be written");
    }
    return true;
}
