// The build's check of a voice: every diphone of the inventory is there, and sounding each
// diphone joined to another through its second phone gives no jump in level and no click at
// the join.
#pragma once
#include <string>
#include <vector>

#include "carriers.h"
#include "voice_database.h"

// The problems found, each naming its diphones; empty when the voice is sound.
std::vector<std::string> CheckVoice(const mbr::VoiceDatabase& db,
                                    const std::vector<DiphoneName>& inventory);
