// Making the br4 voice: every diphone of the inventory cut from espeak-ng's Brazilian
// Portuguese saying its carrier word on one pitch, resampled to 16000 samples per second with
// libsamplerate, cut from the middle of its first phone to the middle of its second, given
// pitch marks, and brought to the level its phones have in the other diphones.
#pragma once
#include <string>
#include <vector>

#include "carriers.h"
#include "voice_database.h"

struct VoiceSettings {
    int wordsPerMinute = 120;
    int espeakPitch = 40;  // espeak-ng's 0-100 scale, said with no pitch range at all
};

bool BuildVoice(const std::vector<DiphoneName>& inventory, const VoicePhones& phones,
                const VoiceSettings& settings, mbr::VoiceDatabase& db, std::string& error);
