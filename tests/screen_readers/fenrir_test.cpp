// mutagraf in the terminal that Fenrir (its terminal emulation, in tmux) reads aloud through a
// speech-dispatcher started here, whose log names every message queued. While our program runs,
// Fenrir must say nothing of its screen (our program says it); when the program ends, by its
// last answer or by a signal, Fenrir reads the terminal again. With REVEZAR=NAO Fenrir reads the
// questions as before, which shows that the silence is our doing.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <vector>

#include "tests/screen_readers/speech_server.h"

namespace {

using screenreaders::ReadFile;
using servers::Quote;

constexpr int kLong = 120000;  // ms: Fenrir and the server start slowly on a busy machine
constexpr const char* kFenrirSettings = "/etc/fenrirscreenreader/settings/settings.conf";

class BesideFenrir : public ::testing::Test {
protected:
    void SetUp() override {
        if (!servers::Have("fenrir") || !std::filesystem::exists(kFenrirSettings))
            GTEST_SKIP() << "fenrir is not installed";
        if (!servers::Have("speech-dispatcher") || !servers::Have("tmux") ||
            !servers::Have("script"))
            GTEST_SKIP() << "speech-dispatcher, tmux or script is not installed";
        std::string why;
        ASSERT_TRUE(sound_.Start(why)) << why;
        StartSpeechServer();
        WriteOurSettings("");
    }
    void TearDown() override {
        if (!tmux_.empty()) {
            const int pane = std::atoi(
                servers::Output(tmux_ + " display-message -p '#{pane_pid}' 2>/dev/null").c_str());
            if (pane > 1) screenreaders::EndDescendants(pane);
            std::system((tmux_ + " kill-server >/dev/null 2>&1").c_str());
        }
        server_.Stop();
    }

    void StartSpeechServer() {
        const std::string conf = folder_ / "conf";
        screenreaders::WriteSpeechdConf(conf, folder_ / "log", module_);
        env_ = sound_.Env() + " SPEECHD_ADDRESS=unix_socket:" + Quote(folder_ / "speechd.sock");
        server_ = servers::Process(env_ + " speech-dispatcher -s -t 0 -C " + Quote(conf) + " -S " +
                                   Quote(folder_ / "speechd.sock") + " >" +
                                   Quote(folder_ / "server.log") + " 2>&1");
        ASSERT_TRUE(servers::WaitFor(
            [this] { return std::filesystem::exists(folder_.path() / "speechd.sock"); }, kLong))
            << servers::Output("cat " + Quote(folder_ / "server.log"));
    }

    // Our own KELMAR.INI: the build's, with what the case adds.
    void WriteOurSettings(const std::string& more) {
        const std::string built = std::string(std::getenv("KELMAR_SHARE_DIR")) + "/KELMAR.INI";
        std::filesystem::create_directories(folder_ / "win");
        std::ofstream(folder_ / "win/KELMAR.INI") << ReadFile(built) << "\r\n" << more;
    }

    // Fenrir speaking Portuguese through our server, in a tmux terminal of its own.
    void StartFenrir() {
        tmux_ = "tmux -L " + Quote("kelmar_fenrir_" + std::to_string(::getpid()));
        const std::string options = "speech#driver=speechdDriver;speech#module=" + module_ +
                                    ";speech#language=pt-BR;"
                                    "sound#enabled=False;general#debugFile=" +
                                    (folder_ / "fenrir.log");
        const std::string fenrir =
            "fenrir -e -s " + std::string(kFenrirSettings) + " -o " + Quote(options);
        const std::string inner = env_ + " KELMAR_WINDIR=" + Quote(folder_ / "win") +
                                  " HOME=" + Quote(folder_.path().string()) +
                                  " PS1='$ ' script -q -c " + Quote(fenrir) + " /dev/null";
        ASSERT_EQ(std::system((tmux_ + " new-session -d -x 100 -y 30 " + Quote(inner)).c_str()), 0);
        // Fenrir is reading when it has read the shell's first prompt aloud.
        ASSERT_TRUE(servers::WaitFor([this] { return !FenrirSaid().empty(); }, kLong))
            << servers::Output("tail -n 30 " + Quote(folder_ / "fenrir.log"));
    }

    // Every text queued with the server so far, in order.
    std::vector<std::string> FenrirSaid() {
        const std::string log = ReadFile(folder_ / "log/speech-dispatcher.log");
        std::vector<std::string> said;
        const std::string head = "Queueing message |";
        for (std::size_t at = log.find(head); at != std::string::npos; at = log.find(head, at)) {
            at += head.size();
            const std::size_t end = log.find("| with priority", at);
            if (end == std::string::npos) break;
            said.push_back(log.substr(at, end - at));
        }
        return said;
    }
    std::string AllSaid() {
        std::string all;
        for (const std::string& s : FenrirSaid()) all += "[" + s + "]\n";
        return all;
    }
    bool Said(const std::string& part, std::size_t from = 0) {
        const std::vector<std::string> said = FenrirSaid();
        for (std::size_t i = from; i < said.size(); ++i)
            if (said[i].find(part) != std::string::npos) return true;
        return false;
    }

    std::string Screen() { return servers::Output(tmux_ + " capture-pane -p"); }
    bool Shows(const std::string& part) { return Screen().find(part) != std::string::npos; }
    void Type(const std::string& text) {
        std::system((tmux_ + " send-keys -l " + Quote(text)).c_str());
        std::system((tmux_ + " send-keys Enter").c_str());
    }
    // An answer typed as a person types, a key at a time, each one shown before the next:
    // Fenrir takes text that appears many characters at once for a tab completion and says it
    // whatever its settings (what a paste does too, see the README).
    void TypeAnswer(const std::string& text) {
        for (std::size_t i = 0; i < text.size(); ++i) {
            std::system((tmux_ + " send-keys -l " + Quote(text.substr(i, 1))).c_str());
            const std::string typed = text.substr(0, i + 1);
            ASSERT_TRUE(servers::WaitFor([&] { return Shows(typed); }, kLong)) << Screen();
        }
        std::system((tmux_ + " send-keys Enter").c_str());
    }

    // mutagraf in Fenrir's terminal; its pid is written down so that a case can signal it, and
    // the shell writes "fim" and its status when it ends (Fenrir reads that, when it reads).
    void StartMutagraf() {
        const std::string sink = ourSink_.empty() ? "" : " PULSE_SINK=" + ourSink_;
        Type("sh -c 'echo $$ >" + (folder_ / "pid") + "; exec env KELMAR_BACKEND=terminal" + sink +
             " " + std::getenv("KELMAR_BIN_DIR") + "/mutagraf 2>" + (folder_ / "err") +
             "'; echo fim$((40+2)):$?");
        ASSERT_TRUE(servers::WaitFor([this] { return Shows("Qual o arquivo a converter"); }, kLong))
            << Screen() << ReadFile(folder_ / "err");
    }
    bool Ended() { return Shows("fim42:"); }
    pid_t ProgramPid() { return static_cast<pid_t>(std::atoi(ReadFile(folder_ / "pid").c_str())); }

    std::string ourSink_;  // a sink of its own for our program's sound, when a case wants one
    std::string module_ = "espeak-ng";  // the speech-dispatcher module Fenrir speaks through
    servers::Folder folder_{"fenrir"};
    servers::SoundServer sound_;
    servers::Process server_;
    std::string env_;
    std::string tmux_;
};

// What Fenrir said of our program's screen (the questions, the title, the answers typed); empty
// when it said nothing of it.
std::string ReadOurScreen(const std::vector<std::string>& said) {
    for (const std::string& s : said)
        for (const char* part : {"arquivo", "Conversor", "Lumidot", "resultado"})
            if (s.find(part) != std::string::npos) return s;
    return "";
}

// Seconds in which both recordings sound, in frames of 10 ms.
double SecondsBothLoud(const std::string& a, const std::string& b) {
    const auto frames = [](const std::string& raw) {
        std::vector<bool> loud;
        std::ifstream in(raw, std::ios::binary);
        std::int16_t sample;
        for (std::size_t n = 0; in.read(reinterpret_cast<char*>(&sample), 2); ++n) {
            if (n % 220 == 0) loud.push_back(false);
            if (std::abs(int{sample}) > 500) loud.back() = true;
        }
        return loud;
    };
    const std::vector<bool> x = frames(a), y = frames(b);
    std::size_t both = 0;
    for (std::size_t i = 0; i < x.size() && i < y.size(); ++i) both += x[i] && y[i];
    return static_cast<double>(both) / 100.0;
}

// Our program plays on a sink of its own, speech-dispatcher (Fenrir) on the other: both are
// recorded from the program's start to its end, and the seconds where both sound are counted.
TEST_F(BesideFenrir, ConversionHeardOnceAndFenrirReadsAgainAfterIt) {
    const std::string share = std::getenv("KELMAR_SHARE_DIR");
    std::filesystem::copy_file(share + "/exemplo.txt", folder_ / "e.txt");
    ourSink_ = "ours";
    ASSERT_EQ(std::system((sound_.Env() + " pactl load-module module-null-sink sink_name=ours "
                                          ">/dev/null")
                              .c_str()),
              0);
    StartFenrir();
    Type("cd " + folder_.path().string());
    const std::string oursHeard = folder_ / "ours.raw", fenrirHeard = folder_ / "fenrir.raw";
    const std::string parec =
        sound_.Env() + " parec --format=s16le --rate=22050 --channels=1 --latency-msec=20 -d ";
    servers::Process ours(parec + "ours.monitor >" + Quote(oursHeard));
    servers::Process fenrir(parec + "nul.monitor >" + Quote(fenrirHeard));
    StartMutagraf();
    TypeAnswer("e.txt");
    ASSERT_TRUE(servers::WaitFor([this] { return Shows("arquivo de sa"); }, kLong)) << Screen();
    TypeAnswer("resultado.txt");
    ASSERT_TRUE(servers::WaitFor([this] { return Shows("codifica"); }, kLong)) << Screen();
    Type("");
    ASSERT_TRUE(servers::WaitFor([this] { return Ended(); }, kLong)) << Screen();
    ours.Stop();
    fenrir.Stop();
    const double heard = screenreaders::SecondsLoud(oursHeard);
    const double overlap = SecondsBothLoud(oursHeard, fenrirHeard);
    std::cout << "our speech " << heard << " s, Fenrir's "
              << screenreaders::SecondsLoud(fenrirHeard) << " s, both at once " << overlap
              << " s\n";
    EXPECT_GT(heard, 2.0);  // the three questions and the closing prompt
    EXPECT_LT(overlap, 0.1);
    EXPECT_TRUE(Shows("fim42:0")) << Screen() << ReadFile(folder_ / "err");
    EXPECT_NE(ReadFile(folder_ / "resultado.txt").find("convers\xE3o"), std::string::npos);
    // Fenrir reads the terminal again: the shell's line after the program is said.
    EXPECT_TRUE(servers::WaitFor([this] { return Said("fim42"); }, kLong));
    EXPECT_EQ(ReadOurScreen(FenrirSaid()), "") << AllSaid();
}

TEST_F(BesideFenrir, ASignalGivesFenrirItsReadingBack) {
    StartFenrir();
    StartMutagraf();
    ASSERT_GT(ProgramPid(), 1);
    ::kill(ProgramPid(), SIGTERM);
    ASSERT_TRUE(servers::WaitFor([this] { return Ended(); }, kLong)) << Screen();
    EXPECT_TRUE(servers::WaitFor([this] { return Said("fim42"); }, kLong));
    EXPECT_EQ(ReadOurScreen(FenrirSaid()), "");
}

// Esc is Fenrir's "stop speaking" (the key map test shows it taken); after Fenrir's
// pass-through key Alt+: it reaches the program, whose first question it ends, as the README
// says.
TEST_F(BesideFenrir, EscReachesTheProgramThroughFenrirsPassThroughKey) {
    StartFenrir();
    StartMutagraf();
    std::system((tmux_ + " send-keys M-:").c_str());
    ASSERT_TRUE(servers::WaitFor([this] { return Said("bypass"); }, kLong));
    std::system((tmux_ + " send-keys Escape").c_str());
    ASSERT_TRUE(servers::WaitFor([this] { return Ended(); }, kLong)) << Screen();
    EXPECT_TRUE(Shows("fim42:0")) << Screen() << ReadFile(folder_ / "err");
}

TEST_F(BesideFenrir, WithTakingTurnsOffFenrirReadsTheQuestionsToo) {
    WriteOurSettings("[LEITORDETELA]\r\nREVEZAR=NAO\r\n");
    StartFenrir();
    StartMutagraf();
    EXPECT_TRUE(servers::WaitFor([this] { return Said("arquivo"); }, kLong));
    ::kill(ProgramPid(), SIGTERM);
    EXPECT_TRUE(servers::WaitFor([this] { return Ended(); }, kLong)) << Screen();
}

// Fenrir set up with our module (speech#module=kelmar) speaks the terminal through it: the
// server's sink, recorded, sounds once Fenrir has read the shell's prompt.
class FenrirWithOurModule : public BesideFenrir {
protected:
    void SetUp() override {
        module_ = "kelmar";
        BesideFenrir::SetUp();
    }
};

TEST_F(FenrirWithOurModule, ReadsTheTerminalAloud) {
    const std::string heard = folder_ / "heard.raw";
    servers::Process recorder(sound_.Env() +
                              " parec -d nul.monitor --format=s16le --rate=22050 --channels=1 >" +
                              Quote(heard));
    StartFenrir();
    Type("echo bom dia");
    // A quarter of a second of speech.
    const auto loud = [&] { return screenreaders::SecondsLoud(heard) > 0.25; };
    EXPECT_TRUE(servers::WaitFor(loud, kLong))
        << AllSaid() << servers::Output("tail -n 20 " + Quote(folder_ / "log/kelmar.log"))
        << servers::Output("grep -a -E 'kelmar|SET|303' " +
                           Quote(folder_ / "log/speech-dispatcher.log") + " | tail -n 30");
    recorder.Stop();
}

}  // namespace
