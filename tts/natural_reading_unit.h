// The unit start of the natural reading: its two switches of KELMAR.INI.
#pragma once

namespace tts {

// Reads "NOREATTS" "LEITURANATURAL" and "SERVFALA" "LEITURANATURAL" into the natural reading's
// state; both stay off unless the configuration turns them on.
void StartNaturalReadingUnit();

}  // namespace tts
