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

FrontEndResult RunFrontEnd(std::string_view text, double pitchFactor, double durationFactor) {
    FrontEndResult r;
    r.normalised =
        NaturalReadingModule().frontEnd ? NormaliseText(ReadNaturally(text)) : NormaliseText(text);
    r.tokens = Tokenise(r.normalised);
    r.patterns = ApplyProsodyPatterns(r.tokens, true);
    r.phonemes = TranscribeTokens(r.patterns);
    r.lines = ComputeProsody(r.phonemes, pitchFactor, durationFactor);
    return r;
}

}  // namespace tts
