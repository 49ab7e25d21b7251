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

}  // namespace tts
