#include "tts/frontend.h"

#include "tts/exceptions.h"
#include "tts/letter_rules.h"
#include "tts/normalise.h"
#include "tts/prosody.h"

namespace tts {

FrontEndFiles FrontEndFilesIn(const std::string& folder, const std::string& base) {
    std::string prefix = folder;
    if (!prefix.empty() && prefix.back() != '\\' && prefix.back() != '/') prefix += '\\';
    prefix += base;
    return {prefix + ".nrl", prefix + ".exc", prefix + ".abr", prefix + ".pro", prefix + ".dfn"};
}

namespace {

// The engine's words for the failure, and the file that failed.
bool Failed(const char* what, const std::string& file, std::string& error) {
    error = std::string(what) + ": " + file;
    return false;
}

const char* const kLexiconError = "Erro na base de dados de portugu\xEAs";
const char* const kAbbreviationError = "Erro no arquivo de abreviaturas";
const char* const kProsodyError =
    "Erro no arquivo de pros\xF3"
    "dia";
const char* const kDiphoneError = "Erro no arquivo de difones";

}  // namespace

bool LoadFrontEnd(const FrontEndFiles& files, std::string& error) {
    ReleaseRules();
    ReleaseDiphoneList();
    // LoadLexicon's two steps, apart so that the message names the file that failed.
    ClearExceptions();
    if (!LoadRules(files.rules)) return Failed(kLexiconError, files.rules, error);
    if (!LoadExceptions(files.exceptions)) return Failed(kLexiconError, files.exceptions, error);
    if (!LoadAbbreviations(files.abbreviations))
        return Failed(kAbbreviationError, files.abbreviations, error);
    if (!LoadProsody(files.prosody)) return Failed(kProsodyError, files.prosody, error);
    if (!LoadDiphoneList(files.diphones)) return Failed(kDiphoneError, files.diphones, error);
    return true;
}

FrontEndResult RunFrontEnd(std::string_view text, double pitchFactor, double durationFactor) {
    FrontEndResult r;
    r.normalised = NormaliseText(text);
    r.tokens = Tokenise(r.normalised);
    r.patterns = ApplyProsodyPatterns(r.tokens, true);
    r.phonemes = TranscribeTokens(r.patterns);
    r.lines = ComputeProsody(r.phonemes, pitchFactor, durationFactor);
    return r;
}

TextLines FrontEndLines(std::string_view text, double pitchFactor, double durationFactor,
                        const StageViewer& view) {
    auto seen = [&view](const char* stage, const TextLines& lines) {
        if (view) view(stage, lines);
    };
    TextLines tokens;
    {
        TextLines normalised{NormaliseText(text)};
        seen("normalised", normalised);
        tokens = Tokenise(normalised.front());
    }
    seen("tokens", tokens);
    TextLines patterns = ApplyProsodyPatterns(tokens, true);
    TextLines().swap(tokens);
    seen("patterns", patterns);
    TextLines phonemes = TranscribeTokens(patterns);
    TextLines().swap(patterns);
    seen("phonemes", phonemes);
    TextLines lines = ComputeProsody(phonemes, pitchFactor, durationFactor);
    TextLines().swap(phonemes);
    seen("mbrola", lines);
    return lines;
}

namespace {

constexpr std::size_t kBatchLines = 4096;

// The phoneme lines of the tokens read so far, timed as soon as nothing can change them: a
// liaison may still change the last phoneme of a word (two lines before the next header),
// and a line's timing needs to know whether the next line ends its word.
class PhonemeStream {
public:
    PhonemeStream(double pitchFactor, double durationFactor, const LineBatchSink& sink)
        : pitchFactor_(pitchFactor), durationFactor_(durationFactor), sink_(sink) {}

    void AddToken(const std::string& patternLine) {
        std::size_t header = pending_.size();
        TranscribeToken(patternLine, pending_);
        if (timed_ + header >= kFirstLiaisonHeader) LiaisonAt(pending_, header);
        Time(kHeldBack);
    }

    void Finish() {
        pending_.push_back("__");
        Time(0);
        if (!out_.empty()) sink_(out_);
    }

private:
    static constexpr std::size_t kFirstLiaisonHeader = 3;
    static constexpr std::size_t kHeldBack = 2;

    void Time(std::size_t keep) {
        if (pending_.size() <= keep) return;
        std::size_t ready = pending_.size() - keep;
        for (std::size_t i = 0; i < ready; ++i) {
            bool lastOfWord = i + 1 == pending_.size() || pending_[i + 1].empty();
            ProsodyLine(work_, std::move(pending_[i]), lastOfWord, pitchFactor_, durationFactor_,
                        out_);
            // Handed over within a word too: one word can be a whole line of letters.
            if (out_.size() >= kBatchLines) {
                sink_(out_);
                out_.clear();
            }
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(ready));
        timed_ += ready;
    }

    double pitchFactor_, durationFactor_;
    const LineBatchSink& sink_;
    TextLines pending_, out_;
    std::size_t timed_ = 0;  // lines of the whole phoneme list already timed
    ProsodyWork work_;
};

}  // namespace

void StreamFrontEnd(std::string_view text, double pitchFactor, double durationFactor,
                    const LineBatchSink& sink) {
    std::string normalised = NormaliseText(text);
    TokenReader reader(normalised);
    PatternChooser chooser(true);
    PhonemeStream phonemes(pitchFactor, durationFactor, sink);
    std::string prev, cur, next;
    bool haveCur = reader.Next(cur);
    bool haveNext = haveCur && reader.Next(next);
    for (bool first = true; haveCur; first = false) {
        phonemes.AddToken(chooser.Line(first ? std::string_view() : std::string_view(prev), cur,
                                       haveNext ? std::string_view(next) : std::string_view()));
        prev = std::move(cur);
        cur = std::move(next);
        haveCur = haveNext;
        haveNext = haveCur && reader.Next(next);
    }
    phonemes.Finish();
}

}  // namespace tts
