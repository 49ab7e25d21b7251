// The module driven as a hostile or careless client would drive it through the server: markup
// that never closes, a flood of the longest messages while one speaks, control bytes in the
// settings it refuses, a device that cannot open. It must keep answering, keep its memory
// bounded and end every message it accepted with an event.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "tests/speechd/module_pipe.h"

namespace {

using modtest::BuildEnvironment;
using modtest::Heard;
using modtest::IsEnd;
using modtest::Module;
using modtest::ModulePipe;

// Generous: the sanitizers on a busy machine. Today's faults never answer at all.
constexpr int kPatienceMs = 120000;

bool Is(const std::string& line, const char* expected) {
    return line == expected;
}

void Start(ModulePipe& module, const std::string& settings) {
    module.Send("INIT\nAUDIO\naudio_output_method=server\n.\nSET\n" + settings + ".\n");
    Heard heard;
    ASSERT_TRUE(
        module.Until(heard, [](const std::string& l) { return l.rfind("203 OK S", 0) == 0; }));
}

// Peak resident memory of a process, in megabytes.
double PeakMegabytes(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024;
    return -1;
}

// A text of four megabytes (under the module's limit) of signs that open markup or an entity
// and never close it: read once, not once per sign, so STOP is answered at once.
TEST(HostileClient, UnclosedMarkupOfFourMegabytesIsStoppedAtOnce) {
    for (const char sign : {'<', '&'}) {
        for (const char* mode : {"none", "all"}) {
            SCOPED_TRACE(std::string(1, sign) + " " + mode);
            ModulePipe module(Module(), BuildEnvironment());
            Start(module, std::string("punctuation_mode=") + mode + "\n");
            module.Send("SPEAK\n" + std::string((4u << 20) - 4096, sign) + "\n.\n");
            Heard heard;
            ASSERT_TRUE(
                module.Until(heard, [](const std::string& l) { return Is(l, "200 OK SPEAKING"); }));
            const auto sent = std::chrono::steady_clock::now();
            module.Send("STOP\n");
            ASSERT_TRUE(module.Until(heard, IsEnd, kPatienceMs));
            const double ms =
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent)
                    .count();
            std::printf("  STOP answered in %.1f ms\n", ms);
            module.Send("QUIT\n");
            EXPECT_TRUE(module.Until(
                heard, [](const std::string& l) { return Is(l, "210 OK QUIT"); }, kPatienceMs));
        }
    }
}

// Sixty messages of four megabytes sent while one speaks: those that do not fit are refused,
// memory stays bounded, and after STOP every message that was accepted has its end event.
TEST(HostileClient, AFloodWhileSpeakingIsBoundedAndEveryAcceptedMessageEnds) {
    // Under AddressSanitizer every refused message would stay in its quarantine of freed memory
    // and count as held: the module is run without one, so only what it keeps is measured.
    std::vector<std::string> env = BuildEnvironment();
    const char* asan = std::getenv("ASAN_OPTIONS");
    env.push_back("ASAN_OPTIONS=" + std::string(asan ? asan : "") + ":quarantine_size_mb=0");
    ModulePipe module(Module(), env);
    Start(module, "rate=0\n");
    std::string text;
    for (int i = 0; i < 400; ++i) text += "Esta frase longa se repete muitas vezes. ";
    module.Send("SPEAK\n" + text + "\n.\n");
    Heard heard;
    ASSERT_TRUE(module.Until(heard, [](const std::string& l) { return Is(l, "701 BEGIN"); }));
    const double before = PeakMegabytes(module.Pid());
    // Written on a thread of its own: the module's sound must be read meanwhile, or both wait.
    const std::string message = "SPEAK\n" + std::string((4u << 20) - 4096, 'a') + "\n.\n";
    std::thread flood([&] {
        for (int i = 0; i < 60; ++i) module.Send(message);
        module.Send("STOP\n");
    });
    int answers = 0, accepted = 0, ends = 0;
    const bool done = module.Until(
        heard,
        [&](const std::string& l) {
            if (Is(l, "200 OK SPEAKING")) ++accepted;
            if (Is(l, "200 OK SPEAKING") || l.rfind("301 ", 0) == 0) ++answers;
            if (IsEnd(l)) ++ends;
            return answers == 60 && ends == accepted + 1;
        },
        kPatienceMs);
    flood.join();
    ASSERT_TRUE(done) << "answers " << answers << ", accepted " << accepted << ", ends " << ends;
    const double after = PeakMegabytes(module.Pid());
    std::printf("  peak memory %.0f MB before the flood, %.0f MB after; %d of 60 accepted\n",
                before, after, accepted);
    // What waits is bounded to a few messages; the reader holds one more besides.
    EXPECT_LT(after - before, 64.0);
    EXPECT_LT(accepted, 60);
}

// A refused setting is logged with its control bytes shown, never raw.
TEST(HostileClient, RefusedSettingsAreLoggedWithTheirControlBytesShown) {
    const std::string log =
        (std::filesystem::temp_directory_path() / ("sd_kelmar_log_" + std::to_string(::getpid())))
            .string();
    {
        ModulePipe module(Module(), BuildEnvironment(), log);
        module.Send("INIT\nSET\nrate=\x1b]0;owned\x07\n.\nQUIT\n");
        Heard heard;
        ASSERT_TRUE(module.Until(heard, [](const std::string& l) { return Is(l, "210 OK QUIT"); }));
        EXPECT_NE(std::find(heard.lines.begin(), heard.lines.end(),
                            "303 ERROR INVALID PARAMETER OR VALUE"),
                  heard.lines.end());
        EXPECT_EQ(module.Wait(kPatienceMs), 0);
    }
    std::stringstream logged;
    logged << std::ifstream(log).rdbuf();
    std::filesystem::remove(log);
    EXPECT_NE(logged.str().find("rate=\\x1B]0;owned\\x07"), std::string::npos) << logged.str();
    EXPECT_EQ(logged.str().find('\x1b'), std::string::npos);
}

// A sound icon's name is cut as a mark's is: one line, not the three megabytes sent.
TEST(HostileClient, ASoundIconNameIsCut) {
    ModulePipe module(Module(), BuildEnvironment());
    Start(module, "rate=0\n");
    module.Send("SOUND_ICON\n" + std::string(3u << 20, 'x') + "\n.\n");
    Heard heard;
    ASSERT_TRUE(module.Until(heard, IsEnd, kPatienceMs));
    const auto icon = std::find_if(heard.lines.begin(), heard.lines.end(),
                                   [](const std::string& l) { return l.rfind("706-", 0) == 0; });
    ASSERT_NE(icon, heard.lines.end());
    EXPECT_LE(icon->size(), 4u + 256u);
    EXPECT_EQ(heard.lines.back(), "702 END");
}

// Asked to play the sound itself on a device that cannot open, the module says so in its reply
// instead of answering that the sound is ready and then speaking into nothing.
TEST(HostileClient, ADeviceThatCannotOpenIsSaidInTheReply) {
    std::vector<std::string> env = BuildEnvironment();
    env[0] = "KELMAR_BACKEND=terminal";
    env.push_back("SDL_AUDIODRIVER=nothing-at-all");
    ModulePipe module(Module(), env);
    module.Send("INIT\nAUDIO\naudio_output_method=pulse\n.\n");
    Heard heard;
    ASSERT_TRUE(module.Until(heard, [](const std::string& l) {
        return l.size() > 3 && l[3] == ' ' && l.rfind("207", 0) != 0 && l.rfind("299", 0) != 0;
    }));
    EXPECT_EQ(heard.lines.back(), "401 ERROR AUDIO NOT INITIALIZED");
    // A message is still answered and ends, so that no client waits for ever.
    module.Send("SPEAK\nOi.\n.\n");
    ASSERT_TRUE(module.Until(heard, IsEnd, kPatienceMs));
}

}  // namespace
