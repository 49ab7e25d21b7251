// The speech services on a small test voice, observed through the audio log: which recordings
// are played, in which order, and how long the waits last on the virtual clock.
#include "speech/speech.h"

#include "platform/os/clock.h"
#include "speech/startup.h"
#include "text/natural_reading.h"
#include "tradutor/diphone.h"
#include "voice_fixture.h"

namespace speechtest {
namespace {

// Builds on the shared fixture, adding a speech service started once per process on the test
// voice.
class SpeechServicesTest : public SpeechTest {
protected:
    static void SetUpTestSuite() {
        // The KELMAR.INI naming the test voice is written before the base setup, so the units
        // start on it. Speech is then started with the prompts folder, once per process however
        // many suites derive from this one.
        static const bool started = [] {
            fs::create_directories(TestFolder());
            std::ofstream(TestFolder() / "KELMAR.INI") << MakeTestVoice(TestFolder());
            SpeechTest::SetUpTestSuite();
            StartSpeech(3, (TestFolder() / "prompts").string());
            return true;
        }();
        (void)started;
    }

    // Speech is finished like a program finishes it, before the process ends.
    static void TearDownTestSuite() { FinishSpeech(); }

    void SetUp() override {
        SpeechTest::SetUp();
        // The folder is restored before each test because some tests change it. The trailing
        // backslash matters because prompt paths are formed by appending the name, as the paths
        // expected below show.
        SpeechSettings().PromptFolder = (TestFolder() / "prompts").string() + "\\";
    }

    // Only the file names of the "file" lines, in play order.
    std::vector<std::string> PlayedFiles() const {
        std::vector<std::string> names;
        for (const std::string& line : LinesStarting(Log(), {"file"}))
            names.push_back(FileNameOf(line));
        return names;
    }
};

TEST_F(SpeechServicesTest, StartSpeechFixesBothPromptFolders) {
    // StartSpeech sets both the settings' letter folder and the one LettersFolder reports to
    // "letras" inside the test folder, and with the test voice the external engine stays off.
    EXPECT_EQ(SpeechSettings().LetterPromptFolder, (TestFolder() / "letras").string() + "\\");
    EXPECT_EQ(LettersFolder(), (TestFolder() / "letras").string() + "\\");
    EXPECT_FALSE(SpeechSettings().VoiceEngineActive);
}

TEST_F(SpeechServicesTest, ClickIsTheSameNoiseInEveryRun) {
    // The click image is a 44-byte header followed by its samples. The first six values, the range
    // 128 to 187 of the first 65, and 128 from sample 65 on are all fixed, so the noise is the
    // same every run.
    const std::uint8_t* samples = ClickSound() + 44;
    EXPECT_EQ(std::vector<std::uint8_t>(samples, samples + 6),
              (std::vector<std::uint8_t>{128, 129, 179, 140, 144, 168}));
    for (int i = 0; i < 65; ++i) {
        EXPECT_GE(samples[i], 128);
        EXPECT_LE(samples[i], 187);
    }
    for (int i = 65; i < 257; ++i) ASSERT_EQ(samples[i], 128) << i;
}

TEST_F(SpeechServicesTest, ClickPlaysUncutAndPutsTheCutSwitchBack) {
    fs::path capture = log_.string() + ".wav";
    ::setenv("KELMAR_AUDIO_CAPTURE", capture.c_str(), 1);
    // The switch is set before the click to show that the click plays whole anyway and hands the
    // switch back as it found it.
    WaveOutputSwitches().CutPlayback = true;
    PlayClick();
    EXPECT_TRUE(WaveOutputSwitches().CutPlayback);
    EXPECT_EQ(Blocks(), std::vector<std::string>{"block 256"});
    std::vector<std::uint8_t> wav = ReadBytes(capture);
    // The capture holds a 44-byte header and exactly 256 samples, identical to ClickSound's.
    ASSERT_EQ(wav.size(), 44u + 256u);
    EXPECT_TRUE(std::equal(wav.begin() + 44, wav.end(), ClickSound() + 44));
}

TEST_F(SpeechServicesTest, WaveHeaderCarriesTheGivenFormat) {
    std::uint8_t h[44];
    // The header is for 1000 data bytes of 16-bit stereo at 22050 Hz. The byte rate is 22050 × 2 ×
    // 2 = 88200, and the RIFF size is 36 + 1000 = 1036, which is 0x040C and appears as the bytes
    // 0C 04 00 00 among the first sixteen.
    BuildWaveHeader(h, 1000, 22050, 16, 2);
    auto le = [&](int at, int bytes) {
        std::uint32_t v = 0;
        // Reads little-endian by taking the highest byte first and shifting each lower one in
        // after it.
        for (int i = bytes - 1; i >= 0; --i) v = (v << 8) | h[at + i];
        return v;
    };
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h), 16),
              std::string("RIFF\x0C\x04\0\0WAVEfmt ", 16));
    struct Field {
        int at, bytes;
        std::uint32_t value;
    };
    for (Field f : {Field{16, 4, 16}, Field{20, 2, 1}, Field{22, 2, 2}, Field{24, 4, 22050},
                    Field{28, 4, 88200}, Field{32, 2, 1}, Field{34, 2, 16}, Field{40, 4, 1000}}) {
        EXPECT_EQ(le(f.at, f.bytes), f.value) << "byte " << f.at;
    }
    EXPECT_EQ(std::string(reinterpret_cast<char*>(h) + 36, 4), "data");
}

TEST(UpperCaseLatin1Test, LowersOnlyLettersAndTheHighBytes) {
    struct Case {
        std::string in, out;
    };
    // ASCII letters are raised, and digits, blanks and punctuation are kept. Each high byte of the
    // third case comes back 0x20 lower (0xFF becomes 0xDF), while 0xDF, 0xC0 and 0xAA are left as
    // they are.
    for (const Case& c : {Case{"abc xyz", "ABC XYZ"}, Case{"ABC 123 .-", "ABC 123 .-"},
                          Case{"\xE0\xE3\xE7\xE9\xFF", "\xC0\xC3\xC7\xC9\xDF"},
                          Case{"\xDF\xC0\xAA", "\xDF\xC0\xAA"}, Case{"", ""}}) {
        EXPECT_EQ(UpperCaseLatin1(c.in), c.out) << c.in;
    }
}

// Number words leave no file line in the log, so they are told apart by block size instead.
struct SpokenCase {
    std::string text;
    std::vector<std::string> files;        // recordings played, in order
    std::vector<std::string> numberWords;  // number words heard, in order
};

// Google Test uses this to show a case by its text alone in messages and test names.
void PrintTo(const SpokenCase& c, std::ostream* out) {
    *out << '"' << c.text << '"';
}

class SpeakTextTest : public SpeechServicesTest,
                      public ::testing::WithParamInterface<SpokenCase> {};

TEST_P(SpeakTextTest, PlaysTheseRecordings) {
    SpeakText(GetParam().text);
    EXPECT_EQ(PlayedFiles(), GetParam().files);
    std::vector<std::string> expected;
    // Each expected number word becomes the block line that its recording's size gives.
    for (const std::string& word : GetParam().numberWords)
        expected.push_back("block " + std::to_string(NumberWordSize(word)));
    std::vector<std::string> heard;
    // A block counts as a number word when its size equals some number word's size. Other blocks
    // are ignored, and the heard words keep their order.
    for (const std::string& block : Blocks()) {
        for (const std::string& word : NumberWordNames())
            if (block == "block " + std::to_string(NumberWordSize(word))) heard.push_back(block);
    }
    EXPECT_EQ(heard, expected);
}

// Character recordings are named by character code, '1' being _49 and '-' _45. Seven digits
// together are read one by one with no number words, and "007" plays the zero prompt twice before
// its words. A hyphen inside a word plays nothing while a lone one does, and a run of five '*'
// plays only four recordings.
INSTANTIATE_TEST_SUITE_P(
    Texts, SpeakTextTest,
    ::testing::Values(
        // The zero prompt is the number word's recording.
        SpokenCase{"007", {"_zero.wav", "_zero.wav"}, {"_zero", "_zero", "_sete"}},
        SpokenCase{"-5", {"_MENOS.wav"}, {"_cinco"}},
        SpokenCase{"1234567",
                   {"_49.wav", "_50.wav", "_51.wav", "_52.wav", "_53.wav", "_54.wav", "_55.wav"},
                   {}},
        SpokenCase{"12-34", {"_49.wav", "_50.wav", "_45.wav", "_51.wav", "_52.wav"}, {}},
        SpokenCase{"www.casa", {"_119.wav", "_119.wav", "_119.wav", "_46.wav"}, {}},
        SpokenCase{"http://casa", {"_58.wav", "_47.wav", "_47.wav"}, {}},
        SpokenCase{"guarda-chuva", {}, {}}, SpokenCase{"a - b", {"_45.wav"}, {}},
        SpokenCase{"*****", {"_42.wav", "_42.wav", "_42.wav", "_42.wav"}, {}},
        SpokenCase{"fim.", {"_46.wav"}, {}}));

// The fifth of five '*' is no recording. The last block is 256 long, the click's size, and only
// four files were played.
TEST_F(SpeechServicesTest, FifthRepeatedSymbolClicks) {
    SpeakText("*****");
    std::vector<std::string> blocks = Blocks();
    ASSERT_FALSE(blocks.empty());
    EXPECT_EQ(blocks.back(), "block 256");
    EXPECT_EQ(LinesStarting(Log(), {"file"}).size(), 4u);
}

// A full stop followed by a blank or by the end of the text waits at least 250 ticks. One followed
// directly by a letter does not.
TEST_F(SpeechServicesTest, FullStopBeforeABlankPauses) {
    struct Case {
        std::string text;
        bool pause;
    };
    for (const Case& c : {Case{"fim.", true}, Case{"fim. x", true}, Case{"fim.x", false}}) {
        std::uint64_t start = plat::TickCount();
        SpeakText(c.text);
        std::uint64_t waited = plat::TickCount() - start;
        if (c.pause)
            EXPECT_GE(waited, 250u) << c.text;
        else
            EXPECT_LT(waited, 250u) << c.text;
    }
}

TEST_F(SpeechServicesTest, KeyWaitingStopsTextBeforeItsFirstPiece) {
    // A key typed before the call stops the text before anything is played: the log stays empty,
    // speech is not busy and the stop flag is set. The key is still there to be read.
    TypeKey('k');
    SpeakText("*a*b*c");
    EXPECT_TRUE(Log().empty());
    EXPECT_FALSE(SpeechBusy());
    EXPECT_TRUE(SpeechSettings().StopRequested);
    EXPECT_EQ(ReadKeyCode(), 'k');
}

TEST_F(SpeechServicesTest, PromptsComeFromTheirFolders) {
    // "_DEL" comes from the letter folder, "CVINIC" from the prompt folder, and character 231
    // plays "_231" from the letter folder. Each path is the folder text followed by the name.
    SpeakPrompt("_DEL");
    SpeakPrompt("CVINIC");
    SpeakCharacter(231);
    std::vector<std::string> files = LinesStarting(Log(), {"file"});
    EXPECT_EQ(files, (std::vector<std::string>{
                         "file " + (TestFolder() / "letras").string() + "\\_DEL.wav",
                         "file " + (TestFolder() / "prompts").string() + "\\CVINIC.wav",
                         "file " + (TestFolder() / "letras").string() + "\\_231.wav"}));
}

TEST_F(SpeechServicesTest, EmptyPromptFolderMeansTheCurrentFolder) {
    // With no prompt folder the name alone is opened, so it is found relative to the working
    // folder. The working folder is put back right after the call, so later tests do not run in
    // it.
    SpeechSettings().PromptFolder = "";
    fs::path here = fs::current_path();
    fs::current_path(TestFolder() / "prompts");
    SpeakPrompt("CVINIC");
    fs::current_path(here);
    EXPECT_EQ(LinesStarting(Log(), {"file"}), std::vector<std::string>{"file CVINIC.wav"});
    EXPECT_EQ(Blocks(), std::vector<std::string>{"block 256"});
}

TEST_F(SpeechServicesTest, BeepDropsTypedAheadKeysAndPlaysWhole) {
    // Three keys are typed before the beep; the beep drops them all and plays its 512 samples
    // whole.
    fs::path capture = log_.string() + ".wav";
    ::setenv("KELMAR_AUDIO_CAPTURE", capture.c_str(), 1);
    for (char c : std::string("abc")) TypeKey(c);
    PlayBeep();
    EXPECT_FALSE(KeyAvailable());
    EXPECT_EQ(Blocks(), std::vector<std::string>{"block 512"});
    std::vector<std::uint8_t> wav = ReadBytes(capture);
    ASSERT_EQ(wav.size(), 44u + 512u);
    const std::uint8_t pattern[8] = {128, 112, 96, 80, 64, 80, 96, 112};
    // The samples repeat an eight-step pattern, so sample 9 is pattern[1], 112. Only the last
    // sample breaks the pattern, and it is 128.
    for (int i = 0; i < 511; ++i) ASSERT_EQ(wav[44 + i], pattern[i % 8]) << i;
    EXPECT_EQ(wav[44 + 511], 128);
}

TEST_F(SpeechServicesTest, DtmfTonesKeepTheirPitchAndCommaPausesASecond) {
    // Rapid playback is asked for, yet every tone is opened at 11025 Hz, 8-bit mono, and the
    // switch is left as set.
    WaveOutputSwitches().RapidPlayback = true;
    std::uint64_t start = plat::TickCount();
    DialDtmf("12,*#a");
    std::uint64_t waited = plat::TickCount() - start;
    EXPECT_TRUE(WaveOutputSwitches().RapidPlayback);
    std::vector<std::string> names;
    for (const std::string& line : LinesStarting(Log(), {"file"}))
        names.push_back(FileNameOf(line));
    // In "12,*#a", '*' plays dtmf_X and 'a' plays nothing, so six characters give four tones.
    EXPECT_EQ(names,
              (std::vector<std::string>{"dtmf_1.wav", "dtmf_2.wav", "dtmf_X.wav", "dtmf_#.wav"}));
    for (const std::string& open : LinesStarting(Log(), {"open"}))
        EXPECT_EQ(open, "open 11025 8 1");
    // The wait must cover the comma's 1000 ticks plus at least 100 ticks for each of the four
    // tones.
    EXPECT_GE(waited, 1000u + 4 * 100u);
}

TEST_F(SpeechServicesTest, PauseUnlessKeyWaitsWholeStepsOnlyWithoutKeys) {
    struct Case {
        int ms;
        bool key;
        std::uint64_t waited;
    };
    // Waits come in whole 100-tick steps rounded down: 120 waits 100, while 40 and -50 wait
    // nothing. A waiting key cancels even 500.
    for (Case c : {Case{120, false, 100}, Case{40, false, 0}, Case{100, false, 100},
                   Case{-50, false, 0}, Case{500, true, 0}}) {
        if (c.key) TypeKey('p');
        std::uint64_t start = plat::TickCount();
        PauseUnlessKey(c.ms);
        EXPECT_EQ(plat::TickCount() - start, c.waited) << c.ms;
        while (KeyAvailable()) ReadKeyCode();
    }
}

TEST_F(SpeechServicesTest, SpeechBusyGivesWayToAWaitingKey) {
    std::vector<std::uint8_t> image = WaveImage(Samples(1000));
    // The image is queued, and a key typed while it plays makes SpeechBusy report false with no
    // blocks left in flight. The key is still waiting to be read afterwards.
    PlayWaveBuffer(image.data(), image.size());
    TypeKey('z');
    EXPECT_FALSE(SpeechBusy());
    EXPECT_EQ(WaveBlocksInFlight(), 0);
    EXPECT_EQ(ReadKeyCode(), 'z');
}

}  // namespace
}  // namespace speechtest

namespace speechtest {
namespace {

// Natural reading: written forms are said in words (the "R$" of an amount is no sign any more),
// and every other sign is sounded as without it: which signs are named is the punctuation
// level's choice, and none is chosen here.
TEST_F(SpeechServicesTest, NaturalReadingKeepsEverySign) {
    struct Case {
        std::string text;
        std::vector<std::string> plain, natural;
    };
    // "R$ 5." is the one case where natural reading differs: the "$" recording (_36) is dropped as
    // part of the amount, while the full stop stays.
    const std::vector<Case> cases{
        {"R$ 5.", {"_36.wav", "_46.wav"}, {"_46.wav"}},
        {"Foi? Sim!", {"_63.wav", "_33.wav"}, {"_63.wav", "_33.wav"}},
        {"\"Sim\", disse.",
         {"_34.wav", "_34.wav", "_44.wav", "_46.wav"},
         {"_34.wav", "_34.wav", "_44.wav", "_46.wav"}},
        {"(a; b)", {"_40.wav", "_59.wav", "_41.wav"}, {"_40.wav", "_59.wav", "_41.wav"}},
        {"Ent\xE3o\x85 \xABx\xBB",
         {"_133.wav", "_171.wav", "_187.wav"},
         {"_133.wav", "_171.wav", "_187.wav"}},
        {"?", {"_63.wav"}, {"_63.wav"}},
    };
    // The module's switch is process-wide, so the test sets it back to false at the end for later
    // tests.
    ptbr::NaturalReadingState& natural = ptbr::NaturalReadingModule();
    for (bool on : {false, true}) {
        natural.speechServices = on;
        for (const Case& c : cases) {
            // The log keeps growing across cases, so only files played after this count belong to
            // the current text.
            std::size_t before = PlayedFiles().size();
            SpeakText(c.text);
            std::vector<std::string> played = PlayedFiles();
            played.erase(played.begin(), played.begin() + static_cast<long>(before));
            EXPECT_EQ(played, on ? c.natural : c.plain) << c.text << (on ? " natural" : "");
        }
    }
    std::uint64_t start = plat::TickCount();
    // With natural reading still on, "fim. x" must still wait the full-stop pause.
    SpeakText("fim. x");
    EXPECT_GE(plat::TickCount() - start, 250u) << "the full stop still pauses";
    natural.speechServices = false;
}

}  // namespace
}  // namespace speechtest
