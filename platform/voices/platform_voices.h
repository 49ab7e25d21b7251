// The platform's own voices behind the SAPI interfaces: espeak-ng for the SAPI 5 voice class of
// the standard library and for the SAPI 4 classes, speech-dispatcher for the second library's
// voice class. Registered in the class table when a thread first initialises the library.
#pragma once

namespace plat {

void RegisterPlatformVoiceClasses();
void RegisterEspeakSapi5Voice();
void RegisterEspeakSapi4Classes();
void RegisterSpeechdVoice();

// espeak-ng's words per minute for a SAPI 5 rate from -10 to 10.
int EspeakRateOf(long sapiRate);

}  // namespace plat
