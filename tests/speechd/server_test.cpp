// The module under a real speech-dispatcher, started here with a configuration folder of its
// own that names the built module, its sound going through the server to a PulseAudio null
// sink that is recorded: spd-say and the Python client speak with each voice, a stop cuts the
// speech, index marks come back in order, the punctuation modes change what is said, and
// characters are named.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>
#include <vector>

#include "tests/platform/servers.h"

namespace {

using servers::Quote;

constexpr int kRate = 22050;
constexpr int kLoud = 500;

class SpeechServer : public ::testing::Test {
protected:
    void SetUp() override {
        if (!servers::Have("speech-dispatcher") || !servers::Have("spd-say"))
            GTEST_SKIP() << "speech-dispatcher is not installed";
        std::string why;
        ASSERT_TRUE(sound_.Start(why)) << why;
        const std::string conf = (folder_.path() / "conf").string();
        std::filesystem::create_directories(conf + "/modules");
        std::ofstream(conf + "/speechd.conf")
            << "LogLevel 3\nLogDir " << Quote(folder_ / "log") << "\n"
            << "AudioOutputMethod \"pulse\"\n"
            << "AddModule \"kelmar\" \"" << std::getenv("KELMAR_BIN_DIR")
            << "/sd_kelmar\" \"kelmar.conf\"\n"
            << "DefaultModule kelmar\nDefaultLanguage \"pt-BR\"\n";
        std::ofstream(conf + "/modules/kelmar.conf")
            << "KelmarConfigFolder \"" << std::getenv("KELMAR_SHARE_DIR") << "\"\n";
        std::filesystem::create_directories(folder_.path() / "log");
        env_ = sound_.Env() + " SPEECHD_ADDRESS=unix_socket:" + Quote(folder_ / "speechd.sock");
        server_ = servers::Process(env_ + " KELMAR_BACKEND=headless speech-dispatcher -s -t 0 -C " +
                                   Quote(conf) + " -S " + Quote(folder_ / "speechd.sock") + " >" +
                                   Quote(folder_ / "server.log") + " 2>&1");
        ASSERT_TRUE(servers::WaitFor(
            [this] { return std::filesystem::exists(folder_.path() / "speechd.sock"); },
            servers::kPatienceMs))
            << servers::Output("cat " + Quote(folder_ / "server.log"));
    }

    // Starts recording what the sink plays.
    void Record() {
        capture_ = folder_ / ("heard" + std::to_string(++captures_) + ".raw");
        recorder_ = servers::Process(
            env_ + " parec -d nul.monitor --format=s16le --rate=" + std::to_string(kRate) +
            " --channels=1 --latency-msec=20 >" + Quote(capture_));
        servers::WaitFor([this] { return std::filesystem::exists(capture_); },
                         servers::kPatienceMs);
    }
    std::vector<std::int16_t> Recorded() {
        recorder_.Stop();
        return SoFar();
    }
    std::vector<std::int16_t> SoFar() {
        std::ifstream in(capture_, std::ios::binary);
        std::vector<std::int16_t> samples;
        std::int16_t s;
        while (in.read(reinterpret_cast<char*>(&s), 2)) samples.push_back(s);
        return samples;
    }
    std::size_t RecordedSoFar() { return std::filesystem::file_size(capture_) / 2; }

    int Say(const std::string& options) {
        return std::system((env_ + " timeout 60 spd-say -w -o kelmar -l pt-BR " + options).c_str());
    }
    // Seconds from the first loud sample to the last.
    static double Spoken(const std::vector<std::int16_t>& s, std::size_t from = 0) {
        std::ptrdiff_t first = -1, last = -1;
        for (std::size_t i = from; i < s.size(); ++i) {
            if (std::abs(int{s[i]}) < kLoud) continue;
            if (first < 0) first = static_cast<std::ptrdiff_t>(i);
            last = static_cast<std::ptrdiff_t>(i);
        }
        return first < 0 ? 0 : static_cast<double>(last - first) / kRate;
    }
    // The sink's last pieces reach the recorder a while after spd-say returns, longer on a busy
    // machine: the recording is whole once a loud stretch has been followed by 0.3 s of quiet.
    bool HeardToTheEnd() {
        const std::vector<std::int16_t> s = SoFar();
        std::size_t afterLoud = 0;
        for (std::size_t i = 0; i < s.size(); ++i) {
            if (std::abs(int{s[i]}) >= kLoud) afterLoud = i + 1;
        }
        return afterLoud > 0 && s.size() >= afterLoud + kRate * 3 / 10;
    }
    double SaidFor(const std::string& options) {
        Record();
        EXPECT_EQ(Say(options), 0) << options;
        servers::WaitFor([this] { return HeardToTheEnd(); }, servers::kPatienceMs);
        return Spoken(Recorded());
    }

    servers::SoundServer sound_;
    servers::Folder folder_{"speechd"};
    std::string env_;
    servers::Process server_;
    servers::Process recorder_;
    std::string capture_;
    int captures_ = 0;
};

TEST_F(SpeechServer, SpdSaySpeaksASentenceWithEachVoice) {
    for (const char* voice : {"kelmar-natural", "kelmar-difones"}) {
        SCOPED_TRACE(voice);
        double seconds =
            SaidFor(std::string("-y ") + voice + " " + Quote("R$ 1.250,50 em 25/03/2024"));
        // Some twenty words read naturally: money and date in words.
        EXPECT_GT(seconds, 3.0);
        EXPECT_LT(seconds, 12.0);
    }
}

TEST_F(SpeechServer, StopCutsTheSpeech) {
    std::string text;
    for (int i = 0; i < 30; ++i) text += "Uma frase longa que ainda continua. ";
    Record();
    std::system((env_ + " spd-say -o kelmar -l pt-BR " + Quote(text)).c_str());
    ASSERT_TRUE(servers::WaitFor([this] { return Spoken(SoFar()) > 0.5; }, servers::kPatienceMs));
    std::system((env_ + " spd-say -C").c_str());
    const std::size_t atStop = RecordedSoFar();
    ::usleep(1500000);
    std::vector<std::int16_t> heard = Recorded();
    // Nothing loud later than a quarter of a second (the recorder's own lag included) after
    // the stop, where the text would have gone on for a minute.
    EXPECT_EQ(Spoken(heard, atStop + kRate / 4), 0.0);
}

TEST_F(SpeechServer, PythonClientGetsTheMarksInOrder) {
    const std::string script = folder_ / "marks.py";
    std::ofstream(script) << R"(import speechd, threading
c = speechd.SSIPClient('kelmar-test')
c.set_output_module('kelmar')
c.set_language('pt-BR')
c.set_data_mode(speechd.DataMode.SSML)
marks, done = [], threading.Event()
def heard(kind, index_mark=None):
    if kind == speechd.CallbackType.INDEX_MARK:
        marks.append(index_mark)
    elif kind in (speechd.CallbackType.END, speechd.CallbackType.CANCEL):
        done.set()
c.speak('<speak>Um <mark name="primeira"/>dois <mark name="segunda"/>tr\u00eas '
        '<mark name="terceira"/>quatro</speak>', callback=heard,
        event_types=(speechd.CallbackType.INDEX_MARK, speechd.CallbackType.END,
                     speechd.CallbackType.CANCEL))
done.wait(20)
print(' '.join(marks))
c.close()
)";
    Record();
    std::string out = servers::Output(env_ + " timeout 30 /usr/bin/python3 " + Quote(script));
    EXPECT_EQ(out, "primeira segunda terceira\n");
    EXPECT_GT(Spoken(Recorded()), 1.0);
}

TEST_F(SpeechServer, PunctuationModesAndCharacters) {
    const std::string text = Quote("sim @ n\xC3\xA3o # talvez, (depois).");
    double none = SaidFor("-m none " + text);
    double all = SaidFor("-m all " + text);
    EXPECT_GT(all, none + 1.0);
    double e = SaidFor("-c e");
    double eAcute = SaidFor("-c \xC3\xA9");
    double cedilla = SaidFor("-c \xC3\xA7");
    EXPECT_GT(e, 0.05);
    EXPECT_GT(eAcute, e + 0.2);  // "é agudo"
    EXPECT_GT(cedilla, 0.4);     // "cê cedilha"
}

}  // namespace
