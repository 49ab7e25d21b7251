// A machine with no sound: no server, no card. The sound library's own complaints are silenced
// (they would come first, in its words, several lines for one fact), and the program says it
// once, in one line of its own; a program whose only job is to be heard asks whether it was.
#pragma once
#include <string>

namespace plat {

// Turns off what the sound library under SDL writes to standard error on its own; the failure
// still comes back to the caller. Called before SDL's audio starts; idempotent.
void QuietSoundLibrary();

// Why the last device could not be opened, as the device says it (kept for the one line).
void NoteSoundFailure(const std::string& why);
// No sound device could be opened: the line is said once (by default "sound: no sound device
// (WHY); the program goes on silently") and SoundDeviceMissing is true from then on.
void ReportNoSoundDevice();
bool SoundDeviceMissing();
// Replaces the default line, for a program that does not go on when nothing is heard.
using NoSoundNotice = void (*)(const std::string& why);
void SetNoSoundNotice(NoSoundNotice notice);

}  // namespace plat
