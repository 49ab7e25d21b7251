/*
 * Holds one static voice configuration, which StartKmTolmekUnit fills from KELMAR.INI and the
 * registry and StartNoreaVoice reads, so the unit start must come first. The voice calls pass
 * through to the engine and then post the wake message to the console window. Polling for busy
 * stops the speech when a key waits, and closing polls until nothing plays.
 */
#include "tts/kmtolmek.h"

#include "crt/crt.h"
#include "platform/os/messages.h"
#include "speech/config.h"
#include "tts/mbrola.h"
#include "tts/minireg.h"
#include "tts/norea.h"

namespace tts {

namespace {

constexpr std::uint16_t kCloseWaitMs = 500;

KmTolmekConfig& Config() {
    static KmTolmekConfig config;
    return config;
}

void WakeConsole() {
    plat::PostMessage(ConsoleWindowHandle(), plat::kMsgVoiceWake, 0, 0);
}

// Without "DIR", the folder of the voice the registry names (its path less "br4").
std::string DefaultFolder() {
    std::string path;
    std::string key = std::string(kMbrolaDatabasesKey) + "BR4\\";
    if (RegReadString(plat::RegistryRoot::kLocalMachine, key, path))
        return path.substr(0, path.size() >= 3 ? path.size() - 3 : 0);
    return "\\tarvel\\noreatts\\";
}

}  // namespace

void StartKmTolmekUnit() {
    KmTolmekConfig& c = Config();
    c = KmTolmekConfig{};
    c.database = ReadConfigValue("NOREATTS", "MBROLA_DB");
    if (c.database.empty()) c.database = kDefaultDatabase;
    c.folder = ReadConfigValue("NOREATTS", "DIR");
    if (c.folder.empty()) c.folder = DefaultFolder();
    // A folder written the Linux way ends in "/"; either separator ends it.
    if (c.folder.empty() || (c.folder.back() != '\\' && c.folder.back() != '/')) c.folder += '\\';
    c.base = ReadConfigValue("NOREATTS", "BASE");
    if (c.base.empty()) c.base = "portug";
    std::string prefix = c.folder + c.base;
    c.rules = prefix + ".nrl";
    c.exceptions = prefix + ".exc";
    c.abbreviations = prefix + ".abr";
    c.prosody = prefix + ".pro";
    c.diphones = prefix + ".dfn";
}

const KmTolmekConfig& NoreaVoiceConfig() {
    return Config();
}

// Speed 0 gives 0.8, speed 3 gives 0.6 and speed 12 gives 0.0.
double DurationFactorFor(int speed) {
    return 0.8 - speed / 15.0;
}

// Pitch 0 gives 1.0 and pitch 11 gives 2.0.
double PitchFactorFor(int pitch) {
    return (pitch + 11) / 11.0;
}

bool StartNoreaVoice(int /*voice*/, int speed, int pitch) {
    const KmTolmekConfig& c = Config();
    bool started =
        StartNorea(c.database, c.rules, c.exceptions, c.abbreviations, c.prosody, c.diphones);
    // The factors are set even when the start failed, and the result reports only the start.
    SetNoreaFactors(DurationFactorFor(speed), PitchFactorFor(pitch));
    return started;
}

void SpeakNoreaVoice(const std::string& text) {
    (void)SpeakNorea(text);
    WakeConsole();
}

bool NoreaVoiceBusy() {
    bool busy = NoreaBusy();
    if (KeyAvailable()) {
        StopNoreaVoice();
        busy = false;
    }
    WakeConsole();
    return busy;
}

void StopNoreaVoice() {
    StopNorea();
    WakeConsole();
}

void CloseNoreaVoice() {
    while (NoreaVoiceBusy()) DelayMs(kCloseWaitMs);
    StopNoreaVoice();
    CloseNorea();
}

}  // namespace tts
