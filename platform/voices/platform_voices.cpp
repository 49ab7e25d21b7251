/*
 * Registers the platform's voice classes: espeak-ng's SAPI 5 and SAPI 4 classes, and
 * speech-dispatcher's.
 */
#include "platform/voices/platform_voices.h"

namespace plat {

void RegisterPlatformVoiceClasses() {
    RegisterEspeakSapi5Voice();
    RegisterEspeakSapi4Classes();
    RegisterSpeechdVoice();
}

}  // namespace plat
