// The build's check of a voice: every diphone of the inventory is there, and sounding each
// diphone joined to another through its second phone gives no jump in level and no click at
// the join.
#pragma once
#include <string>
#include <vector>

#include "carriers.h"
#include "voice_database.h"

struct VoiceProblem {
    std::vector<std::string> diphones;  // "left-right" of each diphone concerned
    std::string message;
};

// The problems found; empty when the voice is sound. A join in the closure of a stop is checked
// for clicks only: what is heard there is silence or a low voice bar, whose level follows the
// phone before it, and then the burst.
std::vector<VoiceProblem> CheckVoice(const mbr::VoiceDatabase& db,
                                     const std::vector<DiphoneName>& inventory,
                                     const VoicePhones& phones);
