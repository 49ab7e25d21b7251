// The end of the program with the synthesizer still open: the end-of-program hook closes it
// after main has returned, when the static objects built after the hook was registered are
// already destroyed. Each case runs in a fresh process so that the order of construction is
// the program's own (platform first, then the rules and the synthesizer).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "programs/units.h"
#include "tests/tradutor/diphone_fixture.h"
#include "tests/tradutor/rule_fixture.h"
#include "tradutor/diphone.h"
#include "tradutor/rules.h"

namespace {

using namespace diphone_fixture;

// Exit code 3 tells a start that failed from a crash at the end.
void StartThenLeave(const std::string& phonemes) {
    MakeVoiceFolder("exit");
    ::unsetenv("KELMAR_KEYS");
    ::unsetenv("KELMAR_AUDIO_CAPTURE");
    ::unsetenv("KELMAR_AUDIO_LOG");
    StartUnits();
    if (StartDiphoneSynth() != 0) std::_Exit(3);
    LoadRuleText(LetterRules());
    LoadExceptionText("pais=paIs\ncasa=kaza\n");
    if (!phonemes.empty()) SpeakPhonemes(phonemes, 0);
    std::exit(0);  // returns from the program as main would, the synthesizer still open
}

TEST(DiphoneSynthAtExit, ClosesCleanlyWhenTheProgramEndsWithItOpen) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const std::string phonemes : {"", "[ka/za][bo]"}) {
        EXPECT_EXIT(StartThenLeave(phonemes), ::testing::ExitedWithCode(0), "") << phonemes;
    }
}

}  // namespace
