// Speech services (kmwin): prompts, characters, clicks, beeps, DTMF tones, and waiting for or
// stopping whatever is being said. Every wait gives up when a key is pressed: a key press always
// means "stop talking", and the key stays for the program.
#include "speech/speech.h"

#include <cstring>
#include <ostream>

#include "crt/crt.h"
#include "platform/os/messages.h"
#include "platform/voices/com.h"
#include "speech/config.h"
#include "speech/extensions.h"
#include "speech/startup.h"
#include "speech/wave.h"
#include "tradutor/diphone.h"
#include "tradutor/voice_engine.h"

namespace {

// The click's first 65 samples are noise; the rest of the buffer is silence at 128.
constexpr int kClickNoise = 65;
// The data size written into the click's header, smaller than the whole click buffer.
constexpr std::uint32_t kClickPlayed = 256;
constexpr std::uint32_t kBeepSamples = 512;
constexpr std::uint32_t kSoundRate = 11025;
constexpr std::size_t kHeaderBytes = 44;

// One process-wide object reached through Win(), holding the settings and the click sound.
struct KmWinState {
    SpeechState speech;
    std::uint8_t clickSound[kClickSoundBytes];
};

KmWinState& Win() {
    static KmWinState state;
    return state;
}

// The noise of the click comes from a fixed generator with seed 0, so the click is the same in
// every run; its samples lie between 128 and 187.
void MakeClickSound(std::uint8_t* click) {
    // The seed restarts at 0 on each call, so every call yields the same samples.
    std::uint32_t seed = 0;
    std::uint8_t* samples = click + kHeaderBytes;
    for (int i = 0; i < kClickNoise; ++i) {
        seed = seed * 134775813u + 1u;
        samples[i] =
            static_cast<std::uint8_t>(128 + ((static_cast<std::uint64_t>(seed) * 60) >> 32));
    }
    // The header bytes are left as they are; StartKmWinUnit fills them afterwards.
    std::memset(samples + kClickNoise, 128, kClickSoundBytes - kHeaderBytes - kClickNoise);
}

void WaitWhileBusy() {
    while (SpeechBusy()) plat::WaitMessage();
}

// Little-endian: 300 with 2 bytes is stored as 0x2C, 0x01.
void PutLe(std::uint8_t* at, std::uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}

void PlayDtmfTone(char key) {
    // '*' plays dtmf_X.wav; each tone is followed by 100 ms of silence.
    std::string name = LettersFolder() + "dtmf_" + (key == '*' ? 'X' : key) + ".wav";
    PlayWaveFile(name);
    WaitWhileBusy();
    DelayMs(100);
}

}  // namespace

SpeechState& SpeechSettings() {
    return Win().speech;
}

const std::uint8_t* ClickSound() {
    return Win().clickSound;
}

// A waiting key stops all speech and reports not busy, so every wait loop ends. The key itself is
// not read here.
bool SpeechBusy() {
    if (KeyAvailable()) {
        StopSpeech();
        return false;
    }
    if (WavePlaying()) return true;
    return SpeechSettings().VoiceEngineActive && VoiceEngineBusy(false);
}

void StopSpeech() {
    SpeechState& s = SpeechSettings();
    StopWave();
    s.StopRequested = true;
    if (s.VoiceEngineActive && (VoiceEngineBusy(false) || s.VoiceEngineKind == 3)) {
        StopVoiceEngine();
    }
    // Only wakes a WaitMessage; the window gives this message no handling of its own.
    plat::PostMessage(ConsoleWindowHandle(), plat::kMsgStopSpeechWake, 0, 0);
}

// StartKmWinUnit sets PendingWait, so the first sound afterwards waits for whatever is playing.
// Later calls return at once until the flag is set again.
void WaitPendingSpeech() {
    SpeechState& s = SpeechSettings();
    if (!s.PendingWait) return;
    WaitWhileBusy();
    s.PendingWait = false;
}

void SpeakPrompt(const std::string& name) {
    const SpokenScope spoken(SpokenKind::Prompt, name);
    WaitPendingSpeech();
    const SpeechState& s = SpeechSettings();
    bool letterPrompt = !name.empty() && name[0] == '_';
    PlayWaveFile((letterPrompt ? s.LetterPromptFolder : s.PromptFolder) + name + ".wav");
}

// The file is named by the byte's decimal value: 'A' plays "_65.wav".
void SpeakCharacter(std::uint8_t c) {
    WaitPendingSpeech();
    PlayWaveFile(LettersFolder() + "_" + std::to_string(c) + ".wav");
}

void SpellText(const std::string& text) {
    const SpokenScope spoken(SpokenKind::Spelling, text);
    // The first character is always said; later ones stop when a key is waiting.
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (i > 0 && KeyAvailable()) return;
        SpeakCharacter(static_cast<std::uint8_t>(text[i]));
    }
}

void WriteSpoken(const std::string& text) {
    ConsoleOutput() << text;
    ConsoleOutput().flush();
    SpeakText(text);
}

void WriteSpokenNumber(long n) {
    WriteSpoken(std::to_string(n));
}

// The key's speech replaces whatever was being said.
std::uint8_t ReadKeySpoken() {
    std::uint8_t key = ReadKeyCode();
    StopSpeech();
    SpeakCharacter(key);
    return key;
}

void PlayWaveAndWait(std::uint8_t* image, std::size_t size) {
    WaitPendingSpeech();
    PlayWaveBuffer(image, size);
    WaitWhileBusy();
}

void PlayClick() {
    WaitPendingSpeech();
    WaveSwitches& sw = WaveOutputSwitches();
    // The caller's CutPlayback value is off during the click and is restored after the wait.
    bool cut = sw.CutPlayback;
    sw.CutPlayback = false;
    std::uint8_t* click = Win().clickSound;
    BuildWaveHeader(click, kClickPlayed, kSoundRate, 8, 1);
    PlayWaveBuffer(click, kClickSoundBytes);
    WaitWhileBusy();
    sw.CutPlayback = cut;
}

void PlayBeep() {
    WaitPendingSpeech();
    // Typed-ahead keys are thrown away, so that the beep is heard in full.
    while (KeyAvailable()) ReadKeyCode();
    // An 8-sample period at 11025 Hz gives about 1378 Hz. The 512 samples last about 46 ms, and
    // the last one is set back to 128.
    static constexpr std::uint8_t kPattern[8] = {128, 112, 96, 80, 64, 80, 96, 112};
    std::uint8_t beep[kHeaderBytes + kBeepSamples];
    BuildWaveHeader(beep, kBeepSamples, kSoundRate, 8, 1);
    for (std::uint32_t i = 0; i < kBeepSamples; ++i) beep[kHeaderBytes + i] = kPattern[i % 8];
    beep[kHeaderBytes + kBeepSamples - 1] = 128;
    PlayWaveBuffer(beep, sizeof beep);
    WaitWhileBusy();
}

void PauseUnlessKey(int milliseconds) {
    // Steps of 50 ms: 120 gives two steps (100 ms), and anything under 50 gives none. After a key
    // press the remaining steps pass without delay.
    for (int step = 0; step < milliseconds / 50; ++step) {
        if (!KeyAvailable()) DelayMs(50);
    }
}

void BuildWaveHeader(std::uint8_t* buffer, std::uint32_t dataSize, std::uint32_t rate,
                     std::uint16_t bits, std::uint16_t channels) {
    static constexpr std::uint8_t kHeader[kHeaderBytes] = {
        'R', 'I', 'F', 'F', 0, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm',  't',
        ' ', 16,  0,   0,   0, 1, 0,   1,   0,   0x11, 0x2B, 0,   0,   0x11, 0x2B,
        0,   0,   1,   0,   8, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    std::memcpy(buffer, kHeader, kHeaderBytes);
    // The data size goes at byte 40, and the RIFF size (data plus 36, the header minus its first 8
    // bytes) at byte 4. Bits, channels, rate and byte rate are overwritten the same way.
    PutLe(buffer + 40, dataSize, 4);
    PutLe(buffer + 4, dataSize + 36, 4);
    PutLe(buffer + 34, bits, 2);
    PutLe(buffer + 22, channels, 2);
    PutLe(buffer + 24, rate, 4);
    // The byte rate is rate × channels × bytes per sample: 11025 × 1 × 1 = 11025 for the click and
    // beep.
    PutLe(buffer + 28, rate * channels * (bits / 8u), 4);
}

void SpeakPunctuation(const std::string& text) {
    // Waits for current speech, says only the first character, then makes its pause.
    if (text.empty() || KeyAvailable()) return;
    WaitWhileBusy();
    SpeakCharacter(static_cast<std::uint8_t>(text[0]));
    PunctuationPause(text);
}

void PunctuationPause(const std::string& text) {
    if (text.empty() || KeyAvailable()) return;
    const SpeechState& s = SpeechSettings();
    // A comma, hyphen or full stop pauses only when a blank follows: "a, b" pauses, "3,5" does
    // not. Brackets, colon and semicolon always pause.
    bool blankAfter = text.size() > 1 && text[1] == ' ';
    switch (text[0]) {
        case '(':
        case ')':
        case ':':
        case ';':
            PauseUnlessKey(s.ColonPause);
            break;
        case ',':
        case '-':
            if (blankAfter) PauseUnlessKey(s.CommaPause);
            break;
        case '.':
            if (blankAfter) PauseUnlessKey(s.PeriodPause);
            break;
        default:
            break;
    }
}

// Only a–z and bytes 224–255 move down by 32; every other byte is kept, so "exe" becomes "EXE".
std::string UpperCaseLatin1(const std::string& text) {
    std::string upper = text;
    for (char& ch : upper) {
        auto c = static_cast<std::uint8_t>(ch);
        if (c >= 'a' && c <= 'z')
            c = static_cast<std::uint8_t>(c - 32);
        else if (c > 223)
            c = static_cast<std::uint8_t>(c - 32);
        ch = static_cast<char>(c);
    }
    return upper;
}

// "12,3" plays tones 1 and 2, waits one second, then plays 3; any other characters are ignored.
void DialDtmf(const std::string& text) {
    WaveSwitches& sw = WaveOutputSwitches();
    bool rapid = sw.RapidPlayback;
    sw.RapidPlayback = false;  // tones keep their pitch
    for (char ch : text) {
        if ((ch >= '0' && ch <= '9') || ch == '#' || ch == '*')
            PlayDtmfTone(ch);
        else if (ch == ',')
            DelayMs(1000);  // a dialling pause
    }
    sw.RapidPlayback = rapid;
}

void StartKmWinUnit() {
    KmWinState& w = Win();
    w.speech.EchoTyping = true;
    w.speech.PendingWait = true;
    w.speech.VoiceEngineKind = 4;
    plat::CoInitialize();  // the platform's voices are reached through it
    MakeClickSound(w.clickSound);
    // Fills the header bytes that MakeClickSound left; PlayClick rebuilds the header before each
    // click anyway.
    BuildWaveHeader(w.clickSound, kClickPlayed, kSoundRate, 8, 1);
    TakeStartFolder();
}
