// The module on its own standard input and output, as the server drives it: a table of
// exchanges (commands, malformed lines included, and the replies and events they must bring),
// then the speaking itself: both voices, marks, STOP, characters, and a voice that cannot start.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

#include "tests/speechd/module_pipe.h"

namespace {

using modtest::BuildEnvironment;
using modtest::Heard;
using modtest::IsEnd;
using modtest::Module;
using modtest::ModulePipe;

// An expected line; one ending in "*" is matched by its beginning.
bool Matches(const std::string& expected, const std::string& line) {
    if (!expected.empty() && expected.back() == '*')
        return line.rfind(expected.substr(0, expected.size() - 1), 0) == 0;
    return line == expected;
}

struct Exchange {
    const char* send;
    std::vector<std::string> expect;  // every line but the sound, in order
};

const Exchange kExchanges[] = {
    {"INIT\n", {"299-*", "299 OK LOADED SUCCESSFULLY"}},
    {"LIST VOICES\n",
     {"200-kelmar-natural\tpt-BR\tnone", "200-kelmar-natural\tpt\tnone",
      "200-kelmar-difones\tpt-BR\tnone", "200-kelmar-difones\tpt\tnone", "200 OK VOICE LIST SENT"}},
    {"AUDIO\naudio_output_method=server\n.\n",
     {"207 OK RECEIVING AUDIO SETTINGS", "203 OK AUDIO INITIALIZED"}},
    {"AUDIO\nsome_other_thing=1\n.\n",
     {"207 OK RECEIVING AUDIO SETTINGS", "303 ERROR INVALID PARAMETER OR VALUE"}},
    {"LOGLEVEL\nlog_level=4\n.\n", {"207 OK RECEIVING LOGLEVEL SETTINGS", "203 OK LOGLEVEL SET"}},
    {"LOGLEVEL\nlog_level=loud\n.\n",
     {"207 OK RECEIVING LOGLEVEL SETTINGS", "303 ERROR INVALID PARAMETER OR VALUE"}},
    {"SET\nrate=20\npitch=-10\npitch_range=50\nvolume=100\npunctuation_mode=some\n"
     "spelling_mode=off\ncap_let_recogn=none\nvoice_type=MALE1\nsynthesis_voice=NULL\n"
     "language=pt-BR\npunctuation_some=NULL\n.\n",
     {"203 OK RECEIVING SETTINGS", "203 OK SETTINGS RECEIVED"}},
    {"SET\nrate=fast\n.\n", {"203 OK RECEIVING SETTINGS", "303 ERROR INVALID PARAMETER OR VALUE"}},
    {"SET\nunknown_setting=1\n.\n",
     {"203 OK RECEIVING SETTINGS", "303 ERROR INVALID PARAMETER OR VALUE"}},
    {"SET\npunctuation_mode=loud\n.\n",
     {"203 OK RECEIVING SETTINGS", "303 ERROR INVALID PARAMETER OR VALUE"}},
    // A voice that is none of ours (a language, "None") falls back to the default voice: a
    // refused SET would leave the client's message unspoken.
    {"SET\nsynthesis_voice=nobody\n.\n", {"203 OK RECEIVING SETTINGS", "203 OK SETTINGS RECEIVED"}},
    {"SET\nsynthesis_voice=pt-BR\n.\n", {"203 OK RECEIVING SETTINGS", "203 OK SETTINGS RECEIVED"}},
    {"SET\nsynthesis_voice=None\n.\n", {"203 OK RECEIVING SETTINGS", "203 OK SETTINGS RECEIVED"}},
    {"SET\na line without an equals sign\n.\n",
     {"203 OK RECEIVING SETTINGS", "302 ERROR BAD SYNTAX"}},
    {"HELLO\n", {"300 ERR UNKNOWN COMMAND"}},
    {"\n", {"300 ERR UNKNOWN COMMAND"}},
    {"speak\n", {"300 ERR UNKNOWN COMMAND"}},
    {"\x01\xff\xfe garbage\r\n", {"300 ERR UNKNOWN COMMAND"}},
    // STOP and PAUSE with nothing spoken have no reply of their own.
    {"STOP\nPAUSE\nHELLO\n", {"300 ERR UNKNOWN COMMAND"}},
    {"SPEAK\n<speak>Bom dia.</speak>\n.\n",
     {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "702 END"}},
    // Broken markup is read as text: an unclosed tag, an unknown entity, a stray ">".
    {"SPEAK\n<speak>Bom <mark name=\"x dia &bogus; > <b>fim\n.\n",
     {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "702 END"}},
    // A lone dot in the text comes doubled.
    {"SPEAK\nlinha um\n..\nlinha dois\n.\n",
     {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "702 END"}},
    {"SPEAK\n\n.\n", {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "702 END"}},
    {"CHAR\n\xC3\xA9\n.\n",
     {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "702 END"}},
    {"KEY\ncontrol_alt_delete\n.\n",
     {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "702 END"}},
    {"SOUND_ICON\nmessage\n.\n",
     {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "706-message", "706 ICON",
      "702 END"}},
    // Stopped before it began, in the same write: it still ends with an event.
    {"SPEAK\nUma frase.\n.\nSTOP\n",
     {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "703 STOP"}},
    {"SPEAK\nUma.\n.\nSPEAK\nDuas.\n.\nSTOP\n",
     {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "202 OK RECEIVING MESSAGE", "200 OK SPEAKING",
      "701 BEGIN", "703 STOP", "701 BEGIN", "703 STOP"}},
    // Control bytes of a client's names never reach the server's lines raw.
    {"SPEAK\n<speak>a<mark name=\"m\x1b]0;t\x07\"/>b</speak>\n.\n",
     {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "700-m\\x1B]0;t\\x07",
      "700 INDEX MARK", "702 END"}},
    {"SOUND_ICON\nbip\x1b[2J\n.\n",
     {"202 OK RECEIVING MESSAGE", "200 OK SPEAKING", "701 BEGIN", "706-bip\\x1B[2J", "706 ICON",
      "702 END"}},
    {"QUIT\n", {"210 OK QUIT"}},
};

TEST(ModuleProtocol, EveryExchangeOfTheTableGetsItsReplies) {
    ModulePipe module(Module(), BuildEnvironment());
    for (const Exchange& e : kExchanges) {
        SCOPED_TRACE(e.send);
        module.Send(e.send);
        Heard heard;
        std::size_t i = 0;
        ASSERT_TRUE(module.Until(heard, [&](const std::string&) { return ++i == e.expect.size(); }))
            << "replies so far: " << heard.lines.size();
        for (std::size_t k = 0; k < e.expect.size(); ++k)
            EXPECT_TRUE(Matches(e.expect[k], heard.lines[k]))
                << "expected " << e.expect[k] << ", got " << heard.lines[k];
    }
    EXPECT_EQ(module.Wait(), 0);
}

struct Spoken {
    Heard heard;
    bool ended = false;
};

Spoken SpeakWith(ModulePipe& module, const std::string& settings, const std::string& command) {
    Spoken s;
    module.Send("SET\n" + settings + ".\n");
    module.Send(command);
    s.ended = module.Until(s.heard, IsEnd);
    return s;
}

class ModuleSpeaking : public ::testing::Test {
protected:
    void SetUp() override {
        module_.Send("INIT\nAUDIO\naudio_output_method=server\n.\n");
        Heard heard;
        ASSERT_TRUE(module_.Until(
            heard, [](const std::string& l) { return l == "203 OK AUDIO INITIALIZED"; }));
        ASSERT_EQ(heard.lines[1], "299 OK LOADED SUCCESSFULLY");
    }
    ModulePipe module_{Module(), BuildEnvironment()};
};

TEST_F(ModuleSpeaking, BothVoicesSpeakASentenceAtTheirOwnRateForAPlausibleTime) {
    const std::string sentence = "SPEAK\n<speak>R$ 1.250,50 em 25/03/2024</speak>\n.\n";
    for (const char* voice : {"kelmar-natural", "kelmar-difones"}) {
        SCOPED_TRACE(voice);
        Spoken s = SpeakWith(module_, "synthesis_voice=" + std::string(voice) + "\n", sentence);
        ASSERT_TRUE(s.ended);
        EXPECT_EQ(s.heard.lines.back(), "702 END");
        EXPECT_EQ(s.heard.rate, std::string(voice) == "kelmar-natural" ? 16000 : 11025);
        // "mil duzentos e cinquenta reais e cinquenta centavos em vinte e cinco de março de
        // dois mil e vinte e quatro": some 20 words, 3 to 12 seconds at the default rate.
        EXPECT_GT(modtest::Seconds(s.heard), 3.0);
        EXPECT_LT(modtest::Seconds(s.heard), 12.0);
        EXPECT_GT(modtest::Loudness(s.heard.samples), 300);
    }
}

TEST_F(ModuleSpeaking, MarksArriveInOrderBetweenTheSoundsTheyPart) {
    for (const char* voice : {"kelmar-natural", "kelmar-difones"}) {
        SCOPED_TRACE(voice);
        module_.Send("SET\nsynthesis_voice=" + std::string(voice) + "\n.\n");
        module_.Send(
            "SPEAK\n<speak>Um <mark name=\"primeira\"/>dois <mark "
            "name='segunda'/>tr&#234;s</speak>\n.\n");
        Heard heard;
        heard.noteSound = true;
        ASSERT_TRUE(module_.Until(heard, IsEnd));
        std::vector<std::string> expected = {"203 OK RECEIVING SETTINGS",
                                             "203 OK SETTINGS RECEIVED",
                                             "202 OK RECEIVING MESSAGE",
                                             "200 OK SPEAKING",
                                             "701 BEGIN",
                                             "(sound)",
                                             "700-primeira",
                                             "700 INDEX MARK",
                                             "(sound)",
                                             "700-segunda",
                                             "700 INDEX MARK",
                                             "(sound)",
                                             "702 END"};
        EXPECT_EQ(heard.lines, expected);
    }
}

TEST_F(ModuleSpeaking, StopCutsALongTextAtOnce) {
    std::string text;
    for (int i = 0; i < 2000; ++i) text += "Esta frase longa se repete muitas vezes. ";
    module_.Send("SPEAK\n" + text + "\n.\n");
    Heard heard;
    ASSERT_TRUE(module_.Until(heard, [](const std::string& l) { return l == "701 BEGIN"; }));
    module_.Send("STOP\n");
    ASSERT_TRUE(module_.Until(heard, IsEnd));
    EXPECT_EQ(heard.lines.back(), "703 STOP");
    // What was sent at all: a little more than the lead the module keeps over the clock.
    EXPECT_LT(modtest::Seconds(heard), 1.0);
    // And the module takes the next message as usual.
    Spoken next = SpeakWith(module_, "rate=0\n", "SPEAK\nOi.\n.\n");
    ASSERT_TRUE(next.ended);
    EXPECT_EQ(next.heard.lines.back(), "702 END");
}

TEST_F(ModuleSpeaking, ASpeakWhileSpeakingIsQueuedAndSpokenAfter) {
    module_.Send("SPEAK\nPrimeira mensagem, um pouco longa para durar.\n.\n");
    Heard heard;
    ASSERT_TRUE(module_.Until(heard, [](const std::string& l) { return l == "701 BEGIN"; }));
    module_.Send("SPEAK\nSegunda.\n.\n");
    int ends = 0;
    ASSERT_TRUE(
        module_.Until(heard, [&](const std::string& l) { return IsEnd(l) && ++ends == 2; }));
    std::vector<std::string> events;
    for (const std::string& l : heard.lines)
        if (l[0] == '7') events.push_back(l);
    EXPECT_EQ(events, (std::vector<std::string>{"701 BEGIN", "702 END", "701 BEGIN", "702 END"}));
    EXPECT_EQ(std::count(heard.lines.begin(), heard.lines.end(), "200 OK SPEAKING"), 2);
}

TEST_F(ModuleSpeaking, AMessageOfAMegabyteIsSpokenAndStoppedOneTooLongIsRefused) {
    std::string megabyte;
    while (megabyte.size() < (1u << 20)) megabyte += "palavra <b>&amp; 123,45 ";
    module_.Send("SPEAK\n" + megabyte + "\n.\n");
    Heard heard;
    ASSERT_TRUE(module_.Until(heard, [](const std::string& l) { return l == "701 BEGIN"; }));
    module_.Send("STOP\n");
    ASSERT_TRUE(module_.Until(heard, IsEnd));
    EXPECT_EQ(heard.lines.back(), "703 STOP");

    std::string tooLong(5u << 20, 'a');
    module_.Send("SPEAK\n" + tooLong + "\n.\nHELLO\n");
    Heard refused;
    ASSERT_TRUE(module_.Until(refused, [](const std::string& l) { return l[0] == '3'; }));
    EXPECT_EQ(refused.lines.back(), "305 ERROR MESSAGE TOO LONG");
    ASSERT_TRUE(module_.Until(
        refused, [](const std::string& l) { return l[0] == '3' && l[1] == '0' && l[2] == '0'; }));
}

TEST_F(ModuleSpeaking, AccentedLettersAreNamedAsSuchAndCapitalsSignalled) {
    // "é agudo" and "cê cedilha" say more than the plain letters would.
    Spoken plainE = SpeakWith(module_, "cap_let_recogn=none\n", "CHAR\ne\n.\n");
    Spoken acuteE = SpeakWith(module_, "cap_let_recogn=none\n", "CHAR\n\xC3\xA9\n.\n");
    Spoken plainC = SpeakWith(module_, "cap_let_recogn=none\n", "CHAR\nc\n.\n");
    Spoken cedilla = SpeakWith(module_, "cap_let_recogn=none\n", "CHAR\n\xC3\xA7\n.\n");
    Spoken capital = SpeakWith(module_, "cap_let_recogn=spell\n", "CHAR\nE\n.\n");
    Spoken icon = SpeakWith(module_, "cap_let_recogn=icon\n", "CHAR\nE\n.\n");
    for (const Spoken* s : {&plainE, &acuteE, &plainC, &cedilla, &capital, &icon})
        ASSERT_TRUE(s->ended);
    // A lone letter is held to about a fifth of a second; "é agudo" is still longer.
    EXPECT_GT(modtest::Seconds(plainE.heard), 0.2);
    EXPECT_GT(modtest::Seconds(acuteE.heard), modtest::Seconds(plainE.heard) + 0.08);
    EXPECT_GT(modtest::Seconds(cedilla.heard), modtest::Seconds(plainC.heard) + 0.2);
    EXPECT_GT(modtest::Seconds(capital.heard), modtest::Seconds(plainE.heard) + 0.2);
    EXPECT_GT(modtest::Seconds(icon.heard), modtest::Seconds(plainE.heard) + 0.04);
}

TEST_F(ModuleSpeaking, PunctuationModesDecideWhichSignsAreSaid) {
    const std::string text = "SPEAK\nsim @ n\xC3\xA3o # talvez, (depois).\n.\n";
    double seconds[4];
    const char* modes[] = {"none", "some", "most", "all"};
    for (int i = 0; i < 4; ++i) {
        Spoken s = SpeakWith(module_, std::string("punctuation_mode=") + modes[i] + "\n", text);
        ASSERT_TRUE(s.ended);
        seconds[i] = modtest::Seconds(s.heard);
    }
    // Each mode names more of the signs than the one before it.
    EXPECT_GT(seconds[1], seconds[0] + 0.3);
    EXPECT_GT(seconds[2], seconds[1] + 0.3);
    EXPECT_GT(seconds[3], seconds[2] + 0.3);
}

TEST_F(ModuleSpeaking, RateSpansSlowToFast) {
    const std::string text = "SPEAK\nO rato roeu a roupa do rei de Roma e foi embora.\n.\n";
    for (const char* voice : {"kelmar-natural", "kelmar-difones"}) {
        SCOPED_TRACE(voice);
        std::string v = "synthesis_voice=" + std::string(voice) + "\n";
        Spoken slow = SpeakWith(module_, v + "rate=-100\n", text);
        Spoken fast = SpeakWith(module_, v + "rate=100\n", text);
        ASSERT_TRUE(slow.ended && fast.ended);
        // 130 against 450 words a minute: the slow reading takes well over twice as long.
        EXPECT_GT(modtest::Seconds(slow.heard), 2.2 * modtest::Seconds(fast.heard));
    }
}

TEST(ModuleStart, AVoiceThatCannotStartNamesTheFileAtFault) {
    namespace fs = std::filesystem;
    fs::path dir = fs::temp_directory_path() / ("kelmar_module_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    std::ofstream(dir / "KELMAR.INI")
        << "[TRADUTOR]\nDIRLETRAS=" << (dir / "letras").string() << "/\nDIRDIFONES=" << dir.string()
        << "/\n[NOREATTS]\nMBROLA_DB=" << (dir / "nada").string() << "\nDIR=" << dir.string()
        << "/\n";
    ModulePipe module(Module(), {"KELMAR_BACKEND=headless", "KELMAR_WINDIR=" + dir.string()});
    module.Send("INIT\n");
    Heard heard;
    ASSERT_TRUE(
        module.Until(heard, [](const std::string& l) { return l.size() > 3 && l[3] == ' '; }));
    ASSERT_EQ(heard.lines.size(), 2u);
    EXPECT_EQ(heard.lines[1], "399 ERR CANT INIT MODULE");
    EXPECT_NE(heard.lines[0].find((dir / "letras").string()), std::string::npos) << heard.lines[0];
    // Without a voice the module still answers, and says it cannot speak.
    module.Send("SPEAK\nOi\n.\nQUIT\n");
    ASSERT_TRUE(module.Until(heard, [](const std::string& l) { return l == "210 OK QUIT"; }));
    EXPECT_EQ(heard.lines[heard.lines.size() - 2], "301 ERROR CANT SPEAK");
    fs::remove_all(dir);
}

}  // namespace
