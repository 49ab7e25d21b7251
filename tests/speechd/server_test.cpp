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
        env_ = sound_.Env() + " SPEECHD_ADDRESS=unix_socket:" + Quote(folder_ / "speechd.sock");
        StartServer("LogLevel 3\n");
    }

    // Starts (or starts again) the server with `configuration`, followed by the lines that
    // name our module and where the server writes.
    void StartServer(const std::string& configuration) {
        server_.Stop();
        std::filesystem::remove(folder_.path() / "speechd.sock");
        const std::string conf = (folder_.path() / "conf").string();
        std::filesystem::create_directories(conf + "/modules");
        std::filesystem::create_directories(conf + "/clients");
        std::ofstream(conf + "/speechd.conf")
            << configuration << "\nLogDir " << Quote(folder_ / "log") << "\n"
            << "AudioOutputMethod \"pulse\"\n"
            << "AddModule \"kelmar\" \"" << std::getenv("KELMAR_BIN_DIR")
            << "/sd_kelmar\" \"kelmar.conf\"\n"
            << "DefaultModule kelmar\nDefaultLanguage \"pt-BR\"\n";
        std::ofstream(conf + "/modules/kelmar.conf")
            << "KelmarConfigFolder \"" << std::getenv("KELMAR_SHARE_DIR") << "\"\n";
        std::filesystem::create_directories(folder_.path() / "log");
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
    // The sink plays behind the server, far behind on a busy machine: what was said has all
    // been recorded once a third of a second of quiet follows its last loud sample (a minute
    // at most, for a test that hears nothing at all).
    void AwaitQuiet() {
        servers::WaitFor(
            [this] {
                const std::vector<std::int16_t> s = SoFar();
                std::size_t last = s.size();
                for (std::size_t i = s.size(); i-- > 0;) {
                    if (std::abs(int{s[i]}) < kLoud) continue;
                    last = i;
                    break;
                }
                return last < s.size() && s.size() - last > static_cast<std::size_t>(kRate / 3);
            },
            servers::kPatienceMs);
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
    double SaidFor(const std::string& options) {
        Record();
        EXPECT_EQ(Say(options), 0) << options;
        AwaitQuiet();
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

// The share of a recording's energy above 6 kHz (the difference from a windowed-sinc low-pass):
// the natural voice, made at 16 kHz, has the hiss of its fricatives there; the diphone voice,
// made at 11 025 Hz, has nothing above 5.5 kHz.
double HighShare(const std::vector<std::int16_t>& s) {
    constexpr int kHalf = 32;
    constexpr double kCut = 6000.0 / kRate;
    std::vector<double> taps(2 * kHalf + 1);
    for (int n = -kHalf; n <= kHalf; ++n) {
        const double sinc = n == 0 ? 2 * kCut : std::sin(2 * M_PI * kCut * n) / (M_PI * n);
        taps[n + kHalf] = sinc * (0.54 + 0.46 * std::cos(M_PI * n / kHalf));
    }
    double high = 0, all = 0;
    for (std::size_t i = kHalf; i + kHalf < s.size(); ++i) {
        double low = 0;
        for (int n = -kHalf; n <= kHalf; ++n) low += taps[n + kHalf] * s[i + n];
        high += (s[i] - low) * (s[i] - low);
        all += static_cast<double>(s[i]) * s[i];
    }
    return all > 0 ? high / all : 0;
}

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
    // "é agudo": longer than the plain letter, itself held to a fifth of a second when alone.
    EXPECT_GT(eAcute, e + 0.1);
    EXPECT_GT(cedilla, 0.4);  // "cê cedilha"
}

}  // namespace

namespace {

// A voice name that is none of ours (Fenrir sends the language there, or "None") is answered by
// the default voice: the message is spoken and the client's wait ends.
TEST_F(SpeechServer, AVoiceThatIsNoneOfOursFallsBackToTheDefault) {
    for (const char* voice : {"pt-BR", "None", "ninguem"}) {
        SCOPED_TRACE(voice);
        EXPECT_GT(SaidFor(std::string("-y ") + voice + " " + Quote("Bom dia a todos.")), 0.4);
    }
}

// The server sends each message with its own client's settings: a client that chose no voice
// gets the default one, whatever another client chose before it.
TEST_F(SpeechServer, EachMessageHasTheVoiceOfItsOwnClient) {
    const std::string text = Quote("Sessenta e seis cisnes sossegados sobre o seixo.");
    Record();
    ASSERT_EQ(Say(text), 0);
    AwaitQuiet();
    const double natural = HighShare(Recorded());
    Record();
    ASSERT_EQ(Say("-y kelmar-difones " + text), 0);
    AwaitQuiet();
    const double diphone = HighShare(Recorded());
    Record();
    ASSERT_EQ(Say(text), 0);
    AwaitQuiet();
    const double after = HighShare(Recorded());
    std::printf("  energy above 6 kHz: natural %.4f, diphone %.4f, next client %.4f\n", natural,
                diphone, after);
    EXPECT_GT(natural, 4 * diphone);
    EXPECT_GT(after, 4 * diphone);
}

// One rate, one pace: both voices read the same words in about the same time, at the words a
// minute the documentation gives for the rate (242 at rate 0).
TEST_F(SpeechServer, BothVoicesKeepThePaceOfTheRate) {
    const std::string text = Quote(
        "A menina foi ao mercado comprar frutas e verduras para o almo\xC3\xA7o de domingo com a "
        "fam\xC3\xADlia inteira reunida em casa");
    constexpr double kWords = 21;
    for (const char* voice : {"kelmar-natural", "kelmar-difones"}) {
        for (const auto& [rate, wpm] : {std::pair{-50, 177.0}, {0, 242.0}, {50, 330.0}}) {
            SCOPED_TRACE(std::string(voice) + " rate " + std::to_string(rate));
            const double seconds =
                SaidFor("-y " + std::string(voice) + " -r " + std::to_string(rate) + " " + text);
            ASSERT_GT(seconds, 0);
            const double heard = kWords * 60 / seconds;
            std::printf("  %s at rate %d: %.0f words a minute (%.0f wanted)\n", voice, rate, heard,
                        wpm);
            EXPECT_GT(heard, wpm * 0.85);
            EXPECT_LT(heard, wpm * 1.15);
        }
    }
}

// What a screen reader says character by character: the euro by its name, a sign with no
// Portuguese name by "símbolo" and its code (never as the letter its bytes would spell), a
// lone letter long enough to be heard as one, in both voices.
TEST_F(SpeechServer, CharactersAreSaidWholeAndSymbolsByTheirCode) {
    for (const char* voice : {"kelmar-natural", "kelmar-difones"}) {
        SCOPED_TRACE(voice);
        const std::string y = std::string("-y ") + voice + " ";
        const double letter = SaidFor(y + "-c a");
        EXPECT_GT(letter, 0.15);
        EXPECT_GT(SaidFor(y + "-c " + Quote("\xE2\x82\xAC")), 0.05);  // "euro", where it was silent
        // "símbolo dois mil cento e noventa e dois", where the bytes would say "a"
        EXPECT_GT(SaidFor(y + "-c " + Quote("\xE2\x86\x92")), letter + 0.8);
        // "custa cinco euro hoje", at the mode that names no sign: the word "euro" more (a
        // short one in the diphone voice), where it was dropped
        const double withEuro = SaidFor(y + "-m none " + Quote("custa 5 \xE2\x82\xAC hoje"));
        EXPECT_GT(withEuro, SaidFor(y + "-m none " + Quote("custa 5 hoje")) + 0.1);
    }
}

// "all" names every sign: the quotation marks, the apostrophe and the dashes too.
TEST_F(SpeechServer, AllNamesQuotesApostropheAndDashes) {
    const double bare = SaidFor("-m all " + Quote("sim n\xC3\xA3o"));
    for (const char* sign : {"\"", "\xC2\xAB", "'", "\xE2\x80\x93", "\xE2\x80\x94"}) {
        SCOPED_TRACE(sign);
        EXPECT_GT(SaidFor("-m all " + Quote(std::string("sim ") + sign + " n\xC3\xA3o")),
                  bare + 0.25);
    }
}

// Capitals in running text are marked as the client asks: by the word "maiúscula" or the tone.
TEST_F(SpeechServer, CapitalsInTextAreMarkedAsTheClientAsks) {
    const std::string script = folder_ / "capitals.py";
    std::ofstream(script) << R"(import speechd, sys, threading
c = speechd.SSIPClient('kelmar-test')
c.set_output_module('kelmar')
c.set_language('pt-BR')
c.set_cap_let_recogn(sys.argv[1])
done = threading.Event()
c.speak('Ana e Bia foram ao rio.', callback=lambda kind, index_mark=None: done.set(),
        event_types=(speechd.CallbackType.END, speechd.CallbackType.CANCEL))
print('ended' if done.wait(60) else 'no end')
c.close()
)";
    auto said = [&](const char* mode) {
        Record();
        EXPECT_EQ(
            servers::Output(env_ + " timeout 90 /usr/bin/python3 " + Quote(script) + " " + mode),
            "ended\n");
        AwaitQuiet();
        return Spoken(Recorded());
    };
    const double none = said("none");
    EXPECT_GT(said("spell"), none + 0.6);  // "maiúscula" twice
    EXPECT_GT(said("icon"), none + 0.08);  // two tones
}

}  // namespace

namespace {

std::string FileText(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
}

// Under Debian's configuration as shipped the server drops the signs it does not name ("50%"
// arrives as "50"); the setup command turns that off in the user's own configuration, so that
// the percentage is heard, and its undo gives back the file exactly as it was.
TEST_F(SpeechServer, TheSetupCommandLetsTheModuleReadTheTextAsWritten) {
    const std::string debian = "/etc/speech-dispatcher/speechd.conf";
    if (!std::filesystem::exists(debian)) GTEST_SKIP() << "no " << debian;
    const std::string text = Quote("Subiu 50% em 2024.");
    StartServer(FileText(debian));
    const double asShipped = SaidFor(text);

    const std::string home = folder_ / "home";
    const std::string user = home + "/.config/speech-dispatcher/speechd.conf";
    const std::string setup =
        Quote(std::string(std::getenv("KELMAR_SOURCE_DIR")) + "/speechd/kelmar-speechd-setup");
    const std::string run = "env HOME=" + Quote(home) + " XDG_CONFIG_HOME= sh " + setup;
    ASSERT_EQ(std::system((run + " >/dev/null").c_str()), 0);
    StartServer(FileText(user));
    const double setUp = SaidFor(text);
    std::printf("  'Subiu 50%% em 2024.' as shipped %.2f s, set up %.2f s\n", asShipped, setUp);
    EXPECT_GT(setUp, asShipped + 0.3);  // "por cento"

    ASSERT_EQ(std::system((run + " --desfazer >/dev/null").c_str()), 0);
    EXPECT_FALSE(std::filesystem::exists(user));  // the system's counts again
    // A user's own file is kept and given back byte for byte.
    std::filesystem::create_directories(home + "/.config/speech-dispatcher");
    const std::string own = "# mine\nSymbolsPreproc \"char\"\nDefaultRate 20\n";
    std::ofstream(user) << own;
    ASSERT_EQ(std::system((run + " >/dev/null").c_str()), 0);
    EXPECT_EQ(FileText(user), "# mine\n#kelmar# SymbolsPreproc \"char\"\nDefaultRate 20\n");
    ASSERT_EQ(std::system((run + " --desfazer >/dev/null").c_str()), 0);
    EXPECT_EQ(FileText(user), own);
}

}  // namespace
