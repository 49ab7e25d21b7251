#include "platform/voices/espeak_speaker.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <mutex>
#include <thread>

#include "platform/os/cp1252.h"
#include "platform/sound/voice_stream.h"

namespace plat {
namespace {

constexpr int kVolume = 115;  // espeak-ng's volume, 100 its own

// Samples come back in pieces of this many milliseconds: a purge is noticed within one piece.
constexpr int kPieceMs = 10;
constexpr std::size_t kMaxQueuedTexts = 1024;

struct SpeakerJob {
    enum Kind { Text, Voice, Rate, Pitch } kind = Text;
    std::string text;
    int value = 0;
};

struct SpeakerState {
    int starts = 0;
    int sampleRate = 0;
    std::vector<SpeakerVoice> voices;
    std::thread thread;
    std::mutex lock;  // guards everything below and every call of the listener
    std::condition_variable changed;
    std::deque<SpeakerJob> jobs;
    SpeakerListener* listener = nullptr;
    bool busy = false;  // a text is being synthesized or heard
    bool ending = false;
    int rate = kSpeakerDefaultRate;
    std::atomic<unsigned> purges{0};
    unsigned purgesAtSynthesis = 0;  // the speaker's thread only
    // Held while samples are written and while a purge silences the stream, so that no piece
    // checked before a purge is written after it.
    std::mutex writeLock;
};

SpeakerState& Speaker() {
    static SpeakerState state;
    return state;
}

template <class Call>
void Tell(SpeakerState& s, Call call) {
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.listener) call(*s.listener);
}

// espeak-ng's thread is ours: this runs on the speaker's thread.
int ReceiveSamples(short* samples, int count, espeak_EVENT*) {
    SpeakerState& s = Speaker();
    std::lock_guard<std::mutex> hold(s.writeLock);
    if (s.purges.load() != s.purgesAtSynthesis) return 1;  // cut
    if (samples && count > 0) WriteVoiceSamples(samples, static_cast<std::size_t>(count));
    return 0;
}

void ListVoices(SpeakerState& s) {
    const espeak_VOICE** all = espeak_ListVoices(nullptr);
    std::vector<SpeakerVoice> brazilian, others;
    for (int i = 0; all && all[i]; ++i) {
        const espeak_VOICE* v = all[i];
        std::string language = v->languages ? v->languages + 1 : "";  // after the priority byte
        SpeakerVoice voice{v->name ? v->name : "", language, v->identifier ? v->identifier : ""};
        (language == "pt-br" ? brazilian : others).push_back(voice);
    }
    s.voices = brazilian;
    s.voices.insert(s.voices.end(), others.begin(), others.end());
}

void Synthesize(SpeakerState& s, const std::string& text, unsigned purges) {
    std::string utf8 = Cp1252ToUtf8(text);
    NoteVoiceText(text);
    s.purgesAtSynthesis = purges;
    // Synchronous output: the call returns when the text is said or cut.
    espeak_Synth(utf8.c_str(), utf8.size() + 1, 0, POS_CHARACTER, 0, espeakCHARS_UTF8, nullptr,
                 nullptr);
}

void Apply(SpeakerState& s, const SpeakerJob& job) {
    switch (job.kind) {
        case SpeakerJob::Voice:
            if (job.value >= 0 && static_cast<std::size_t>(job.value) < s.voices.size())
                espeak_SetVoiceByName(s.voices[static_cast<std::size_t>(job.value)].file.c_str());
            break;
        case SpeakerJob::Rate:
            espeak_SetParameter(espeakRATE, job.value, 0);
            break;
        case SpeakerJob::Pitch:
            espeak_SetParameter(espeakPITCH, job.value, 0);
            break;
        case SpeakerJob::Text:
            break;
    }
}

// Waits, with the lock released, until what was written has been heard or a purge came.
void WaitUntilHeard(SpeakerState& s, unsigned purges) {
    while (VoiceStreamPlaying() && s.purges.load() == purges && !s.ending)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
}

void SpeakOne(SpeakerState& s, const std::string& text, unsigned purges, bool firstOfRun) {
    if (firstOfRun) Tell(s, [](SpeakerListener& l) { l.AudioStarted(); });
    Tell(s, [](SpeakerListener& l) { l.TextStarted(); });
    Synthesize(s, text, purges);
    Tell(s, [](SpeakerListener& l) { l.TextDone(); });
}

void Run() {
    SpeakerState& s = Speaker();
    bool running = false;  // a run of texts is being heard
    std::unique_lock<std::mutex> hold(s.lock);
    while (!s.ending) {
        if (s.jobs.empty()) {
            if (running) {
                unsigned purges = s.purges.load();
                hold.unlock();
                WaitUntilHeard(s, purges);
                hold.lock();
                if (!s.jobs.empty()) continue;
                running = false;
                if (s.listener) s.listener->AudioStopped();
                s.busy = false;
                if (s.listener) s.listener->AllSpoken();
                s.changed.notify_all();
            } else if (s.busy) {
                // A purge took every text before one was begun: nothing to hear, all is said.
                s.busy = false;
                if (s.listener) s.listener->AllSpoken();
                s.changed.notify_all();
            }
            s.changed.wait(hold, [&s] { return s.ending || !s.jobs.empty() || s.busy; });
            continue;
        }
        SpeakerJob job = std::move(s.jobs.front());
        s.jobs.pop_front();
        if (job.kind != SpeakerJob::Text) {
            Apply(s, job);
            continue;
        }
        s.busy = true;
        unsigned purges = s.purges.load();  // a purge from now on cuts this text
        hold.unlock();
        SpeakOne(s, job.text, purges, !running);
        running = true;
        hold.lock();
    }
}

void Push(SpeakerJob job) {
    SpeakerState& s = Speaker();
    std::lock_guard<std::mutex> hold(s.lock);
    if (s.starts == 0) return;
    if (job.kind == SpeakerJob::Text) {
        if (s.jobs.size() >= kMaxQueuedTexts) return;  // a runaway caller; the rest is dropped
        s.busy = true;
        if (s.listener) s.listener->TextQueued();
    }
    s.jobs.push_back(std::move(job));
    s.changed.notify_all();
}

// espeak-ng is started once in the process and never terminated: it cannot be started again.
bool InitialiseEspeak(SpeakerState& s) {
    if (s.sampleRate > 0) return true;
    s.sampleRate = espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, kPieceMs, nullptr, 0);
    if (s.sampleRate <= 0) {
        std::fprintf(stderr, "voice: espeak-ng cannot start (no data found)\n");
        return false;
    }
    espeak_SetSynthCallback(ReceiveSamples);
    ListVoices(s);
    if (s.voices.empty()) return false;
    espeak_SetVoiceByName(s.voices.front().file.c_str());
    // At its own volume (100) espeak-ng is about 2 dB below the recordings and the other voices
    // (bench/voice_loudness); a little more brings it to them, its peaks still below full scale.
    espeak_SetParameter(espeakVOLUME, kVolume, 0);
    return true;
}

}  // namespace

bool StartSpeaker() {
    SpeakerState& s = Speaker();
    if (s.starts > 0) {
        ++s.starts;
        return true;
    }
    if (!InitialiseEspeak(s)) return false;
    OpenVoiceStream(s.sampleRate);
    s.ending = false;
    s.busy = false;
    s.starts = 1;
    s.thread = std::thread(Run);
    // Each start begins with the first voice at the usual speed, whatever the last one left.
    SelectSpeakerVoice(0);
    SetSpeakerRate(kSpeakerDefaultRate);
    return true;
}

void StopSpeaker() {
    SpeakerState& s = Speaker();
    if (s.starts == 0 || --s.starts > 0) return;
    PurgeSpeaker();
    {
        std::lock_guard<std::mutex> hold(s.lock);
        s.ending = true;
        s.changed.notify_all();
    }
    s.thread.join();
    CloseVoiceStream();
}

const std::vector<SpeakerVoice>& SpeakerVoices() {
    return Speaker().voices;
}

void SelectSpeakerVoice(std::size_t index) {
    Push(SpeakerJob{SpeakerJob::Voice, {}, static_cast<int>(index)});
}

void SetSpeakerRate(int wordsPerMinute) {
    int rate = std::clamp(wordsPerMinute, kSpeakerSlowest, kSpeakerFastest);
    Speaker().rate = rate;
    Push(SpeakerJob{SpeakerJob::Rate, {}, rate});
}

int SpeakerRate() {
    return Speaker().rate;
}

void SetSpeakerPitch(int pitch) {
    Push(SpeakerJob{SpeakerJob::Pitch, {}, std::clamp(pitch, 0, 100)});
}

void SetSpeakerListener(SpeakerListener* listener) {
    SpeakerState& s = Speaker();
    std::lock_guard<std::mutex> hold(s.lock);
    s.listener = listener;
}

void QueueSpeakerText(const std::string& text) {
    Push(SpeakerJob{SpeakerJob::Text, text, 0});
}

void PurgeSpeaker() {
    SpeakerState& s = Speaker();
    std::lock_guard<std::mutex> hold(s.lock);
    // Settings stay; only texts go.
    std::erase_if(s.jobs, [](const SpeakerJob& j) { return j.kind == SpeakerJob::Text; });
    s.changed.notify_all();  // the speaker's thread ends the run, begun or not
    std::lock_guard<std::mutex> holdWrites(s.writeLock);
    ++s.purges;
    ResetVoiceStream();
}

bool SpeakerIdle() {
    SpeakerState& s = Speaker();
    std::lock_guard<std::mutex> hold(s.lock);
    return !s.busy && s.jobs.empty();
}

}  // namespace plat
