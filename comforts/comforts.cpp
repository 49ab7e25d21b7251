/*
 * Wires the comforts into the speech services: registers the history's recorder as a listener of
 * what is said, and fills the extension slots for shared keys, reading punctuation, typing echo
 * and the preferences loaded once speech starts.
 */
#include "comforts/comforts.h"

#include "comforts/key_help.h"
#include "comforts/punctuation.h"
#include "comforts/speech_history.h"
#include "comforts/speech_preferences.h"
#include "comforts/typing_echo.h"
#include "speech/extensions.h"

void StartComfortsUnit() {
    SpeechExtensions& x = Extensions();
    AddSaidListener(RecordSaid);
    x.takeKey = TakeSharedOrHelpKey;
    x.signSounded = SignSoundedAtReadingLevel;
    x.textForVoice = TextForVoiceAtReadingLevel;
    x.echoTyped = EchoTypedCharacter;
    x.echoLineEnd = EchoLineEnd;
    x.speechStarted = LoadSpeechPreferences;
}
