// Numbers, times and dates as they are heard: every recording of the test folder is a run of
// its own sample value, so the played sound tells which recordings were joined and in what
// order. The wave output ends each block on 128 and pads short ones with it; runs of 128 are
// therefore not words.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "programs/units.h"
#include "speech/numbers.h"
#include "speech/startup.h"
#include "speech/time_speech.h"
#include "tests/tradutor/diphone_fixture.h"
#include "tradutor/diphone.h"

namespace {

using namespace diphone_fixture;
using Names = std::vector<std::string>;

// A name's position here fixes its sample value through ValueOf, and Heard maps each played value
// back to a name by the same position, so reordering or inserting entries changes what every
// expectation below decodes to.
const Names kRecordings = {
    "_zero",    "_um",      "_uma",     "_dois",    "_duas",    "_tres",    "_quatro",  "_cinco",
    "_seis",    "_sete",    "_oito",    "_nove",    "_dez",     "_onze",    "_doze",    "_treze",
    "_quatorz", "_quinze",  "_dezesse", "_dezeset", "_dezoito", "_dezenov", "_vinte",   "_trinta",
    "_quarent", "_cinquen", "_sessent", "_setenta", "_oitenta", "_noventa", "_cem",     "_cento",
    "_duzento", "_trezent", "_quatroc", "_quinhen", "_seiscen", "_setecen", "_oitocen", "_novecen",
    "_e",       "_mil",     "_milhao",  "_milhoes", "_bilhao",  "_bilhoes", "_trilhao", "_trilhoe",
    "_Domingo", "_Segunda", "_Terca",   "_Quarta",  "_Quinta",  "_Sexta",   "_Sabado",  "_Janeiro",
    "_Feverei", "_Marco",   "_Abril",   "_Maio",    "_Junho",   "_Julho",   "_Agosto",  "_Setembr",
    "_Outubro", "_Novembr", "_Dezembr", "_primeir", "_de",      "_hora",    "_horas",   "_minuto",
    "_minutos",
};

// Sample values 1, 2, 3... (none reaches 128); each recording is 300 samples long unless the
// test rewrites it.
std::uint8_t ValueOf(std::size_t index) {
    return static_cast<std::uint8_t>(index + 1);
}

class SpokenNumbers : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The static local makes the folder and its recordings be built, and StartUnits called,
        // once per process, even if the framework calls SetUpTestSuite again.
        static const bool started = [] {
            folder() = MakeVoiceFolder("numbers") / "letras";
            for (std::size_t i = 0; i < kRecordings.size(); ++i) {
                WriteRecording(kRecordings[i], 300);
            }
            ::unsetenv("KELMAR_KEYS");
            StartUnits();
            return true;
        }();
        (void)started;
    }

    // Shared by the static helpers; it stays empty until SetUpTestSuite assigns it, so
    // WriteRecording must not run before that.
    static fs::path& folder() {
        static fs::path f;
        return f;
    }

    // A name absent from kRecordings finds the end iterator and gets the value one past the last
    // name, which Heard's at() then rejects with an exception.
    static void WriteRecording(const std::string& name, std::size_t samples) {
        const auto at = std::find(kRecordings.begin(), kRecordings.end(), name);
        const char value = char(ValueOf(static_cast<std::size_t>(at - kRecordings.begin())));
        std::ofstream(folder() / (name + ".wav"), std::ios::binary)
            << WaveFile(std::string(samples, value));
    }

    // The serial gives every call, including the repeated SetUp inside the case loops, its own
    // capture and log paths, so one case never reads another's sound.
    void SetUp() override {
        ASSERT_EQ(StartDiphoneSynth(), 0);
        SpeechSettings().LetterPromptFolder = LettersFolder();
        static int serial = 0;
        capture_ = (fs::temp_directory_path() /
                    ("numbers_" + std::to_string(::getpid()) + "_" + std::to_string(++serial)))
                       .string();
        ::setenv("KELMAR_AUDIO_CAPTURE", (capture_ + ".wav").c_str(), 1);
        ::setenv("KELMAR_AUDIO_LOG", (capture_ + ".log").c_str(), 1);
    }

    // Both capture files are removed here, so a test that calls TearDown and SetUp in a loop
    // leaves only the last case's files for the framework's final TearDown.
    void TearDown() override {
        CloseDiphoneSynth();
        ::unsetenv("KELMAR_AUDIO_CAPTURE");
        ::unsetenv("KELMAR_AUDIO_LOG");
        fs::remove(capture_ + ".wav");
        fs::remove(capture_ + ".log");
    }

    // The first 44 bytes are the wave header, and what follows is split into runs of equal
    // samples; a missing capture or one holding only a header gives no runs.
    Runs Played() const {
        std::ifstream in(capture_ + ".wav", std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)), {});
        if (bytes.size() <= 44) return {};
        return RunsOf(reinterpret_cast<const std::uint8_t*>(bytes.data()) + 44, bytes.size() - 44);
    }

    // Each run whose value is not 128 becomes one name: value 31, for example, is kRecordings[30],
    // "_cem". A recording split over two blocks shows as two names only because 128 ends each
    // block.
    Names Heard() const {
        Names names;
        for (const auto& [value, count] : Played()) {
            if (value != 128) names.push_back(kRecordings.at(static_cast<std::size_t>(value - 1)));
        }
        return names;
    }

    // rfind with position 0 tests only whether the line begins with "block "; the number after it
    // is that block's sample count.
    std::vector<int> Blocks() const {
        std::ifstream in(capture_ + ".log");
        std::vector<int> blocks;
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("block ", 0) == 0) blocks.push_back(std::stoi(line.substr(6)));
        }
        return blocks;
    }

    std::string capture_;
};

TEST_F(SpokenNumbers, WordsAreJoinedIntoOneSound) {
    struct Case {
        long long n;
        bool feminine;
        Names heard;
    };
    const std::vector<Case> cases = {
        {17, false, {"_dezeset"}},
        {16, false, {"_dezesse"}},
        {21, true, {"_vinte", "_e", "_uma"}},
        {2, true, {"_duas"}},
        {2000, true, {"_dois", "_mil"}},
        {1234, false, {"_mil", "_e", "_duzento", "_e", "_trinta", "_e", "_quatro"}},
    };
    for (const auto& c : cases) {
        // Restarting the fixture for each case gives every number a fresh synthesizer and an empty
        // capture, so Heard and Blocks see only that number.
        TearDown();
        SetUp();
        // The feminine form changes only the last word: 21 ends in "_uma", while "dois mil " ends
        // in a blank and keeps "_dois".
        SpeakNumberWords(NumberToWords(c.n), c.feminine);
        EXPECT_EQ(Heard(), c.heard) << c.n;
        EXPECT_EQ(Blocks().size(), 1u) << c.n;
    }
}

// With 30000-sample blocks, _vinte and _e fill 25000; adding _um's 10000 would reach 35000, so _um
// starts the second block.
TEST_F(SpokenNumbers, ImageFullStartsANewSoundBeforeTheWordThatDoesNotFit) {
    WriteRecording("_vinte", 20000);
    WriteRecording("_e", 5000);
    WriteRecording("_um", 10000);
    SpeakNumberWords("vinte e um", false);
    EXPECT_EQ(Heard(), (Names{"_vinte", "_e", "_um"}));
    EXPECT_EQ(Blocks(), (std::vector<int>{25000, 10000}));
    // The recordings are shared by the whole suite, so each rewritten one is set back to 300
    // samples for the tests that follow.
    for (const auto* name : {"_vinte", "_e", "_um"}) WriteRecording(name, 300);
}

// 70000 samples of _cem fill two 30000-sample blocks and leave 10000, to which _e and _um add 300
// each, giving 10600 in the third.
TEST_F(SpokenNumbers, RecordingLargerThanTheImageIsPlayedInPieces) {
    WriteRecording("_cem", 70000);
    SpeakNumberWords("cem e um", false);
    EXPECT_EQ(Heard(), (Names{"_cem", "_cem", "_cem", "_e", "_um"}));  // 128 ends each piece
    EXPECT_EQ(Blocks(), (std::vector<int>{30000, 30000, 10600}));
    WriteRecording("_cem", 300);
}

// The missing recording is skipped without ending the sound, and the file is rewritten afterwards
// for the other tests.
TEST_F(SpokenNumbers, MissingWordsAreLeftOut) {
    fs::remove(folder() / "_sete.wav");
    SpeakNumberWords("vinte e sete", false);
    EXPECT_EQ(Heard(), (Names{"_vinte", "_e"}));
    WriteRecording("_sete", 300);
}

// Hours take the feminine form and minutes the masculine; 0 and 1 take the singular "_hora", and a
// zero minute leaves the minutes out entirely.
TEST_F(SpokenNumbers, Times) {
    struct Case {
        int hour, minute;
        Names heard;
    };
    const std::vector<Case> cases = {
        {13, 0, {"_treze", "_horas"}},
        {1, 1, {"_uma", "_hora", "_um", "_minuto"}},
        {0, 30, {"_zero", "_hora", "_trinta", "_minutos"}},
        {2, 2, {"_duas", "_horas", "_dois", "_minutos"}},
        {21, 22, {"_vinte", "_e", "_uma", "_horas", "_vinte", "_e", "_dois", "_minutos"}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SpeakTime(static_cast<std::uint16_t>(c.hour), static_cast<std::uint16_t>(c.minute));
        EXPECT_EQ(Heard(), c.heard) << c.hour << ":" << c.minute;
    }
}

// The weekday comes first, day 1 is said as "_primeir", and the year is spoken as number words;
// month 13 yields neither a weekday nor a month name, leaving two "_de" in a row.
TEST_F(SpokenNumbers, Dates) {
    struct Case {
        int day, month, year;
        Names heard;
    };
    const std::vector<Case> cases = {
        {1, 1, 2000, {"_Sabado", "_primeir", "_de", "_Janeiro", "_de", "_dois", "_mil"}},
        {2,
         3,
         2024,
         {"_Sabado", "_dois", "_de", "_Marco", "_de", "_dois", "_mil", "_e", "_vinte", "_e",
          "_quatro"}},
        {31,
         12,
         1999,
         {"_Sexta", "_trinta", "_e", "_um", "_de", "_Dezembr", "_de", "_mil", "_e", "_novecen",
          "_e", "_noventa", "_e", "_nove"}},
        {15, 6, 2100, {"_Terca", "_quinze", "_de", "_Junho", "_de", "_dois", "_mil", "_e", "_cem"}},
        {7,
         9,
         1822,
         {"_Sabado", "_sete", "_de", "_Setembr", "_de", "_mil", "_e", "_oitocen", "_e", "_vinte",
          "_e", "_dois"}},
        {1, 1, 3000, {"_Quarta", "_primeir", "_de", "_Janeiro", "_de", "_tres", "_mil"}},
        {5, 13, 2024, {"_cinco", "_de", "_de", "_dois", "_mil", "_e", "_vinte", "_e", "_quatro"}},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        SpeakDate(static_cast<std::uint16_t>(c.day), static_cast<std::uint16_t>(c.month),
                  static_cast<std::uint16_t>(c.year));
        EXPECT_EQ(Heard(), c.heard) << c.day << "/" << c.month << "/" << c.year;
    }
}

}  // namespace
