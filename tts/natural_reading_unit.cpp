/*
 * Sets the front end's and the speech services' switches separately, each from its own section's
 * value, through ConfigSwitch.
 */
#include "tts/natural_reading_unit.h"

#include "speech/config.h"
#include "text/natural_reading.h"

namespace tts {

void StartNaturalReadingUnit() {
    ptbr::NaturalReadingState& s = ptbr::NaturalReadingModule();
    s.frontEnd = ConfigSwitch(ReadConfigValue("NOREATTS", "LEITURANATURAL"));
    s.speechServices = ConfigSwitch(ReadConfigValue("SERVFALA", "LEITURANATURAL"));
}

}  // namespace tts
