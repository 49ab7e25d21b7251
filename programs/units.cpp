#include "programs/units.h"

#include "braille/braille_display.h"
#include "comforts/comforts.h"
#include "crt/crt.h"
#include "platform/os/process.h"
#include "review/screen_review.h"
#include "speech/numbers.h"
#include "speech/speech.h"
#include "speech/time_speech.h"
#include "speech/wave.h"
#include "tradutor/diphone.h"
#include "tradutor/rules.h"
#include "tradutor/sapi4_voice.h"
#include "tradutor/sapi5_voice.h"
#include "tradutor/voice_engine.h"
#include "tts/kmtolmek.h"
#include "tts/natural_reading_unit.h"

void StartUnits() {
    plat::StartPlatform();
    StartKmCrtUnit();
    braille::StartBrailleUnit();  // hooks the Braille display into the console's message pump
    StartKmSapi54Unit();
    StartKmSapi5Unit();
    StartKmWavUnit();
    StartKmSapi4Unit();
    // Each unit adds its start here, in this order: kmwav, kmsapi4, the TTS engine units,
    // kmtolmek, kmsapi, kminter, kmTradut, kmlenum, kmHora, telamiro, kmwin (last).
    tts::StartNaturalReadingUnit();  // with the TTS engine's units, before kmtolmek
    tts::StartKmTolmekUnit();
    StartKmSapiUnit();
    StartKmInterUnit();
    StartKmTradutUnit();
    StartKmLenumUnit();
    StartKmHoraUnit();
    StartTelamiroUnit();
    StartKmWinUnit();
    StartComfortsUnit();  // our additions, reached by the speech services through their seam
}
