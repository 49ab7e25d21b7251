#include "tts/frontend.h"

#include <utility>

#include "platform/os/files.h"
#include "text/natural_reading.h"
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

std::string FrontEndNormalised(std::string_view text) {
    return ptbr::NaturalReadingModule().frontEnd ? NormaliseText(ptbr::ReadNaturally(text))
                                                 : NormaliseText(text);
}

FrontEndResult RunFrontEnd(std::string_view text, double pitchFactor, double durationFactor) {
    FrontEndResult r;
    r.normalised = FrontEndNormalised(text);
    r.tokens = Tokenise(r.normalised);
    r.patterns = ApplyProsodyPatterns(r.tokens, true);
    r.phonemes = TranscribeTokens(r.patterns);
    r.lines = ComputeProsody(r.phonemes, pitchFactor, durationFactor);
    return r;
}

namespace {

constexpr std::size_t kBatchLines = 4096;
// Lines of one word transcribed at a time: a word of any length is timed and handed over in
// pieces of this size.
constexpr std::size_t kWordPieceLines = 1024;
// A token line is "[" + key code + "]" + token: the key code ends before this position.
constexpr std::size_t kKeyCodeEnd = 3;
// Normalised text made at a time by StreamFrontEnd: enough for a few sentences.
constexpr std::size_t kNormalisedPieceBytes = 16384;
// The token line that starts a sentence (and the text).
constexpr std::string_view kSentenceStart = "[--]";

// Gathers the lines made and hands them to the sink in batches.
class Batcher {
public:
    explicit Batcher(const LineBatchSink& sink) : sink_(sink) { lines_.reserve(kFirstLines); }
    TextLines& Lines() { return lines_; }
    // After lines were added: a full batch goes on.
    void Added() {
        if (lines_.size() >= kBatchLines) Handover();
    }
    void Handover() {
        if (!stopped_ && !lines_.empty()) stopped_ = !sink_(lines_);
        lines_.clear();
    }
    bool Stopped() const { return stopped_; }

private:
    static constexpr std::size_t kFirstLines = 256;  // a sentence's, without growing
    const LineBatchSink& sink_;
    TextLines lines_;
    bool stopped_ = false;
};

// The phoneme lines of the tokens read so far, passed on (timed, for the MBROLA stage) as soon
// as nothing can change them: a liaison may still change the last phoneme of a word (two
// lines before the next header), and a line's timing needs to know whether the next line ends
// its word.
class PhonemeStream {
public:
    PhonemeStream(bool timed, double pitchFactor, double durationFactor, Batcher& out)
        : timed_(timed), pitchFactor_(pitchFactor), durationFactor_(durationFactor), out_(out) {}

    void AddToken(const std::string& patternLine) {
        std::size_t header = pending_.size();
        TokenTranscription token(patternLine, pending_);
        bool more = token.Next(pending_, kWordPieceLines);
        // The word's first line is there: the previous word's last phoneme is now final.
        if (passed_ + header >= kFirstLiaisonHeader) LiaisonAt(pending_, header);
        Pass(kHeldBack);
        while (more && !out_.Stopped()) {
            more = token.Next(pending_, kWordPieceLines);
            Pass(kHeldBack);
        }
    }

    void Finish() {
        pending_.push_back("__");
        Pass(0);
    }

private:
    static constexpr std::size_t kFirstLiaisonHeader = 3;
    static constexpr std::size_t kHeldBack = 2;

    void Pass(std::size_t keep) {
        if (pending_.size() <= keep) return;
        std::size_t ready = pending_.size() - keep;
        for (std::size_t i = 0; i < ready; ++i) {
            if (timed_) {
                bool lastOfWord = i + 1 == pending_.size() || pending_[i + 1].empty();
                ProsodyLine(work_, std::move(pending_[i]), lastOfWord, pitchFactor_,
                            durationFactor_, out_.Lines());
            } else {
                out_.Lines().push_back(std::move(pending_[i]));
            }
            out_.Added();
        }
        pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(ready));
        passed_ += ready;
    }

    bool timed_;
    double pitchFactor_, durationFactor_;
    Batcher& out_;
    TextLines pending_;
    std::size_t passed_ = 0;  // lines of the whole phoneme list already passed on
    ProsodyWork work_;
};

// The pieces of a normalised text, one after the other; false when there are no more.
using NormalisedPieces = std::function<bool(std::string_view& piece)>;

// The token lines of a normalised text that comes in pieces.
class TokenStream {
public:
    explicit TokenStream(const NormalisedPieces& pieces) : pieces_(pieces) {}
    bool Next(std::string& line) {
        while (!reader_.Next(line)) {
            std::string_view piece;
            if (!pieces_(piece)) return false;
            reader_.Continue(piece);
        }
        return true;
    }

private:
    const NormalisedPieces& pieces_;
    TokenReader reader_{std::string_view()};
};

void StreamPieces(const NormalisedPieces& pieces, FrontEndStage stage, double pitchFactor,
                  double durationFactor, const LineBatchSink& sink) {
    Batcher out(sink);
    TokenStream reader(pieces);
    PatternChooser chooser(true);
    PhonemeStream phonemes(stage == FrontEndStage::Mbrola, pitchFactor, durationFactor, out);
    std::string prev, cur, next;
    bool haveCur = reader.Next(cur);
    bool haveNext = haveCur && reader.Next(next);
    for (bool first = true; haveCur && !out.Stopped(); first = false) {
        if (stage == FrontEndStage::Tokens) {
            out.Lines().push_back(cur);
            out.Added();
        } else {
            std::string pattern =
                chooser.Line(first ? std::string_view() : std::string_view(prev), cur,
                             haveNext ? std::string_view(next) : std::string_view());
            if (stage == FrontEndStage::Patterns) {
                out.Lines().push_back(std::move(pattern));
                out.Added();
            } else {
                phonemes.AddToken(pattern);
                // The sentence before it is made (and the first one began the text).
                if (!first && cur == kSentenceStart) out.Handover();
            }
        }
        // Only its key code matters to the next pattern: a long word is not kept twice.
        prev.assign(cur, 0, kKeyCodeEnd);
        cur = std::move(next);
        haveCur = haveNext;
        haveNext = haveCur && reader.Next(next);
    }
    if (stage == FrontEndStage::Phonemes || stage == FrontEndStage::Mbrola) phonemes.Finish();
    out.Handover();
}

}  // namespace

void StreamStage(std::string_view normalised, FrontEndStage stage, double pitchFactor,
                 double durationFactor, const LineBatchSink& sink) {
    bool given = false;
    NormalisedPieces whole = [&](std::string_view& piece) {
        piece = normalised;
        return !std::exchange(given, true);
    };
    StreamPieces(whole, stage, pitchFactor, durationFactor, sink);
}

void StreamFrontEnd(std::string_view text, double pitchFactor, double durationFactor,
                    const LineBatchSink& sink) {
    std::string natural;
    if (ptbr::NaturalReadingModule().frontEnd) {
        natural = ptbr::ReadNaturally(text);
        text = natural;
    }
    // Normalised a piece at a time: a text of any length holds one piece of its words.
    TextNormaliser normaliser(text);
    std::string buffer;
    bool more = true;
    NormalisedPieces pieces = [&](std::string_view& piece) {
        if (!more) return false;
        buffer.clear();
        more = normaliser.Next(buffer, kNormalisedPieceBytes);
        piece = buffer;
        return true;
    };
    StreamPieces(pieces, FrontEndStage::Mbrola, pitchFactor, durationFactor, sink);
}

}  // namespace tts
