// Voices registered in place of the platform's for the tests: they do nothing but note every
// call, so that the order and the arguments of what the voice units ask can be checked.
#pragma once
#include <string>
#include <vector>

#include "platform/voices/sapi4.h"
#include "platform/voices/sapi5.h"

namespace sapitest {

struct Calls {
    std::vector<std::string> list;
    void Note(const std::string& call) { list.push_back(call); }
    void Clear() { list.clear(); }
};
Calls& NotedCalls();

// SAPI 4: an enumerator of `modes` engine modes named "mode1", "mode2"...; the engine's sinks
// are kept so that a test can play the engine's part.
void RegisterTestSapi4(int modes);
plat::ITTSNotifySinkA* TestEngineNotifySink();
plat::ITTSBufNotifySink* TestEngineBufSink();

// SAPI 5: a voice with `voices` voices named "voice1"...; its completion event is the test's to
// set and reset.
void RegisterTestSapi5(const plat::Guid& voiceClass, int voices);
plat::EventHandle TestVoiceCompletion();

}  // namespace sapitest
