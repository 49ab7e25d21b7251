// A console nobody can see: the headless display run without a key script (a program started
// from a shell or a service, kelmar-speak) would show its lines, such as why the voice could not
// start, to no one. Its screen is then also written to standard error when the process ends.
#pragma once
#include <string>

#include "platform/os/process.h"

namespace plat::headless {

// The screen's non-blank rows as UTF-8 lines, trailing blanks dropped.
std::string VisibleRows(const ScreenSnapshot& screen);
// Writes them to standard error; the headless backend calls it at the end when no key script
// drove the program.
void MirrorUnseenScreen(const ScreenSnapshot* screen);

}  // namespace plat::headless
