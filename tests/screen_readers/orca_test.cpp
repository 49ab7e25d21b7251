// Orca end to end with our speech-dispatcher module: Orca on an Xvfb display with the
// accessibility bus of a D-Bus session of its own, speech-dispatcher started here with sd_kelmar
// as its only module, a GTK window with one entry typed into with xdotool. What Orca asked for
// (its debug log) must reach our module (the server's log) and be heard (the null sink).
#include <gtest/gtest.h>
#include <signal.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/screen_readers/speech_server.h"

namespace {

using screenreaders::ReadFile;
using servers::Quote;

constexpr int kLong = 180000;  // ms: Orca takes long to start on a busy machine
constexpr const char* kLauncher = "/usr/libexec/at-spi-bus-launcher";

bool GtkForPython() {
    return std::system(
               "/usr/bin/python3 -c \"import gi; gi.require_version('Gtk', '3.0'); "
               "from gi.repository import Gtk\" >/dev/null 2>&1") == 0;
}

class OrcaWithOurModule : public ::testing::Test {
protected:
    void SetUp() override {
        for (const char* program : {"orca", "speech-dispatcher", "dbus-daemon", "xdotool"})
            if (!servers::Have(program)) GTEST_SKIP() << program << " is not installed";
        if (!std::filesystem::exists(kLauncher)) GTEST_SKIP() << "at-spi2-core is not installed";
        if (!GtkForPython()) GTEST_SKIP() << "python3-gi with gir1.2-gtk-3.0 is not installed";
        std::string why;
        ASSERT_TRUE(sound_.Start(why)) << why;
        ASSERT_TRUE(display_.Start(why)) << why;
        StartSpeechServer();
    }
    void TearDown() override {
        // Each program of the session by the id it wrote down, then the session itself.
        for (const char* name : {"app", "orca", "launcher"}) {
            const int pid = std::atoi(ReadFile(folder_ / (std::string(name) + ".pid")).c_str());
            if (pid > 1) ::kill(pid, SIGTERM);
        }
        session_.Stop();
        bus_.Stop();
        server_.Stop();
    }

    void StartSpeechServer() {
        const std::string conf = folder_ / "conf";
        screenreaders::WriteSpeechdConf(conf, folder_ / "log", "kelmar");
        env_ = sound_.Env() + " SPEECHD_ADDRESS=unix_socket:" + Quote(folder_ / "speechd.sock") +
               " DISPLAY=" + display_.name() + " HOME=" + Quote(folder_.path().string());
        server_ = servers::Process(env_ + " speech-dispatcher -s -t 0 -C " + Quote(conf) + " -S " +
                                   Quote(folder_ / "speechd.sock") + " >" +
                                   Quote(folder_ / "server.log") + " 2>&1");
        ASSERT_TRUE(servers::WaitFor(
            [this] { return std::filesystem::exists(folder_.path() / "speechd.sock"); }, kLong));
    }

    // The accessibility bus, Orca and the window, in a D-Bus session; each writes its pid.
    void StartSession() {
        std::ofstream(folder_ / "app.py")
            << "import gi\ngi.require_version('Gtk', '3.0')\nfrom gi.repository import Gtk\n"
               "w = Gtk.Window(title='Kelmar entrada')\ne = Gtk.Entry()\nw.add(e)\n"
               "w.show_all()\ne.grab_focus()\nGtk.main()\n";
        const std::string f = folder_.path().string();
        const std::string script =
            kLauncher + std::string(" --launch-immediately & echo $! >") +
            Quote(f + "/launcher.pid") + "; orca --replace --debug-file=" + Quote(f + "/orca.log") +
            " >" + Quote(f + "/orca.out") + " 2>&1 & echo $! >" + Quote(f + "/orca.pid") +
            "; while ! grep -q 'SPEECH DISPATCHER: Speaking' " + Quote(f + "/orca.log") +
            " 2>/dev/null; do sleep 0.2; done; /usr/bin/python3 " + Quote(f + "/app.py") +
            " & echo $! >" + Quote(f + "/app.pid") + "; wait";
        // A session bus of our own, whose daemon we stop by its id at the end.
        const std::string address = f + "/bus.address";
        bus_ = servers::Process(env_ + " dbus-daemon --session --nofork --print-address=1 >" +
                                Quote(address));
        ASSERT_TRUE(servers::WaitFor(
            [&] { return ReadFile(address).find('\n') != std::string::npos; }, kLong));
        std::string bus = ReadFile(address);
        bus = bus.substr(0, bus.find('\n'));
        session_ = servers::Process(env_ + " DBUS_SESSION_BUS_ADDRESS=" + Quote(bus) + " sh -c " +
                                    Quote(script) + " >" + Quote(f + "/session.log") + " 2>&1");
    }
    std::string OrcaLog() { return ReadFile(folder_ / "orca.log"); }
    bool OrcaSpoke(const std::string& part) {
        const std::string log = OrcaLog();
        for (std::size_t at = log.find("SPEECH DISPATCHER: Speaking"); at != std::string::npos;
             at = log.find("SPEECH DISPATCHER: Speaking", at + 1)) {
            const std::string line = log.substr(at, log.find('\n', at) - at);
            if (line.find(part) != std::string::npos) return true;
        }
        return false;
    }
    std::string X(const std::string& command) {
        return servers::Output(env_ + " xdotool " + command + " 2>/dev/null");
    }

    servers::Folder folder_{"orca"};
    servers::SoundServer sound_;
    servers::Display display_;
    servers::Process server_;
    servers::Process bus_;
    servers::Process session_;
    std::string env_;
    std::string heard_ = folder_ / "heard.raw";
};

TEST_F(OrcaWithOurModule, WhatOrcaSaysOfTypingIsSpokenByOurModule) {
    StartSession();
    std::string window;
    ASSERT_TRUE(servers::WaitFor(
        [&] { return !(window = X("search --onlyvisible --name 'Kelmar entrada'")).empty(); },
        kLong))
        << ReadFile(folder_ / "session.log");
    window = window.substr(0, window.find('\n'));
    // No window manager gives the window focus: Orca speaks of a window only once it is active.
    X("windowfocus " + window);
    ASSERT_TRUE(servers::WaitFor([&] { return OrcaSpoke("entrada"); }, kLong)) << OrcaLog();
    servers::Process recorder(sound_.Env() +
                              " parec -d nul.monitor --format=s16le --rate=22050 --channels=1 >" +
                              Quote(heard_));
    for (const char* letter : {"b", "o", "m"}) {
        X(std::string("type ") + letter);
        const std::string said = std::string(">") + letter + " </speak>";
        EXPECT_TRUE(servers::WaitFor([&] { return OrcaSpoke(said); }, kLong)) << letter;
    }
    // The server handed Orca's messages to our module, which took them all and spoke.
    const std::string log = folder_ / "log/speech-dispatcher.log";
    EXPECT_TRUE(servers::WaitFor([&] { return screenreaders::SecondsLoud(heard_) > 0.1; }, kLong))
        << screenreaders::SecondsLoud(heard_);
    recorder.Stop();
    const std::string server = ReadFile(log);
    EXPECT_NE(server.find("desired output module is kelmar"), std::string::npos);
    EXPECT_EQ(server.find("303 ERROR"), std::string::npos) << "our module refused a setting";
}

}  // namespace
