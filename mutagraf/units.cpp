#include "mutagraf/units.h"

#include "crt/crt.h"
#include "platform/process.h"

void StartUnits() {
    plat::StartPlatform();
    StartKmCrtUnit();
    // Each unit adds its start here, in this order: kmwav, kmsapi4, the TTS engine units,
    // kmtolmek, kmsapi, kminter, kmTradut, kmlenum, kmHora, telamiro, kmwin (last).
}
