#include "mutagraf/units.h"

#include "crt/crt.h"
#include "platform/process.h"
#include "speech/numbers.h"
#include "speech/time_speech.h"
#include "tradutor/diphone.h"
#include "tradutor/rules.h"

void StartUnits() {
    plat::StartPlatform();
    StartKmCrtUnit();
    // Each unit adds its start here, in this order: kmwav, kmsapi4, the TTS engine units,
    // kmtolmek, kmsapi, kminter, kmTradut, kmlenum, kmHora, telamiro, kmwin (last).
    StartKmInterUnit();
    StartKmTradutUnit();
    StartKmLenumUnit();
    StartKmHoraUnit();
}
