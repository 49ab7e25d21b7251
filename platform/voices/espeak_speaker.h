// The speaker behind the platform's SAPI voices: espeak-ng in the process, on a thread of its own
// that takes texts from a queue, synthesizes them and writes the samples to the voices' stream
// (platform/sound/voice_stream.h). One speaker serves the process; the voice objects share it.
#pragma once
#include <cstddef>
#include <string>
#include <vector>

namespace plat {

struct SpeakerVoice {
    std::string name;      // as espeak-ng names it, for the voice lists
    std::string language;  // "pt-br", ...
    std::string file;      // what selects it
};

// Told what the speaker does, on the speaker's thread, one call at a time. A listener is
// attached by the object that queues texts and detached before that object goes.
struct SpeakerListener {
    // On the caller's thread, as QueueSpeakerText takes the text.
    virtual void TextQueued() {}
    virtual void TextStarted() {}
    virtual void TextDone() {}
    virtual void AudioStarted() {}
    virtual void AudioStopped() {}
    // Nothing queued and everything heard.
    virtual void AllSpoken() {}

protected:
    ~SpeakerListener() = default;
};

// False when espeak-ng or its voices cannot be loaded. Counted: each start ends with a stop.
bool StartSpeaker();
void StopSpeaker();
// Brazilian Portuguese voices first, then the others in espeak-ng's order.
const std::vector<SpeakerVoice>& SpeakerVoices();
// Takes effect for the texts queued after it.
void SelectSpeakerVoice(std::size_t index);
// Words per minute, kept within espeak-ng's range.
void SetSpeakerRate(int wordsPerMinute);
int SpeakerRate();
// 0 to 100, 50 being the voice's own.
void SetSpeakerPitch(int pitch);
constexpr int kSpeakerSlowest = 80;
constexpr int kSpeakerFastest = 450;
constexpr int kSpeakerDefaultRate = 175;

// Returns once the listener is attached (or detached, with nullptr) and no call is running.
void SetSpeakerListener(SpeakerListener* listener);
// Queues a text (Windows-1252).
void QueueSpeakerText(const std::string& text);
// Drops every queued text, cuts the one being spoken and silences the stream.
void PurgeSpeaker();
// Nothing queued, nothing being synthesized, nothing left to hear.
bool SpeakerIdle();

}  // namespace plat
