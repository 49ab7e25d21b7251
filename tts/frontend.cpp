#include "tts/frontend.h"

#include "platform/files.h"
#include "tts/exceptions.h"
#include "tts/letter_rules.h"
#include "tts/natural_reading.h"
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

bool Readable(const std::string& path) {
    std::FILE* f = plat::OpenFile(path, "rb");
    if (f != nullptr) std::fclose(f);
    return f != nullptr;
}

bool Failed(std::string& error, const char* reason, std::string* file, const std::string& which) {
    error = reason;
    if (file != nullptr) *file = plat::ResolvePath(which);
    return false;
}

}  // namespace

bool LoadFrontEnd(const FrontEndFiles& files, std::string& error, std::string* file) {
    ReleaseRules();
    ReleaseDiphoneList();
    if (!LoadLexicon(files.rules, files.exceptions)) {
        // Both files make the lexicon: the one that cannot be read, else the rules.
        const std::string& which =
            Readable(files.rules) && !Readable(files.exceptions) ? files.exceptions : files.rules;
        return Failed(error, "Erro na base de dados de portugu\xEAs", file, which);
    }
    if (!LoadAbbreviations(files.abbreviations))
        return Failed(error, "Erro no arquivo de abreviaturas", file, files.abbreviations);
    const char* prosodyError =
        "Erro no arquivo de pros\xF3"
        "dia";
    if (!LoadProsody(files.prosody)) return Failed(error, prosodyError, file, files.prosody);
    if (!LoadDiphoneList(files.diphones)) return Failed(error, prosodyError, file, files.diphones);
    return true;
}

namespace {

// The first stage, with the natural reading before it when the configuration asks for it.
std::string Normalised(std::string_view text) {
    return NaturalReadingModule().frontEnd ? NormaliseText(ReadNaturally(text))
                                           : NormaliseText(text);
}

}  // namespace

FrontEndResult RunFrontEnd(std::string_view text, double pitchFactor, double durationFactor) {
    FrontEndResult r;
    r.normalised = Normalised(text);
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
        TextLines normalised{Normalised(text)};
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
    std::string normalised = Normalised(text);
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
