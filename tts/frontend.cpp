#include "tts/frontend.h"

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

bool LoadFrontEnd(const FrontEndFiles& files, std::string& error) {
    ReleaseRules();
    ReleaseDiphoneList();
    if (!LoadLexicon(files.rules, files.exceptions)) {
        error = "Erro na base de dados de portugu\xEAs";
        return false;
    }
    if (!LoadAbbreviations(files.abbreviations)) {
        error = "Erro no arquivo de abreviaturas";
        return false;
    }
    if (!LoadProsody(files.prosody) || !LoadDiphoneList(files.diphones)) {
        error =
            "Erro no arquivo de pros\xF3"
            "dia";
        return false;
    }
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
