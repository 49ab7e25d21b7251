// mkvoice: makes the voice data of the system from the lists under data/voice/.
//   mkvoice record LIST OUTDIR WPM [PERCENT]
//                                           recordings named by the list, speaking its texts,
//                                           made PERCENT % as long as said (default 100)
//   mkvoice dtmf LIST OUTDIR                dual-tone recordings
//   mkvoice units PHONES UNITS OUTDIR NAME WPM [PERCENT]
//                                           the unit database NAME.IND / NAME.DIF, its units
//                                           made PERCENT % as long as said (default 100)
//   mkvoice rules SOURCE PHONES OUT         checked rule file without remarks
//   mkvoice exceptions SOURCE OUT           checked exception file without remarks
// Every failure names the file and line and ends with status 1, so the build stops.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "recordings.h"
#include "rule_source.h"
#include "speech_source.h"
#include "unit_database.h"

namespace {

int Fail(const std::string& message) {
    std::fprintf(stderr, "mkvoice: %s\n", message.c_str());
    return 1;
}

bool ReadWhole(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream all;
    all << in.rdbuf();
    text = all.str();
    return true;
}

bool WriteWhole(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    return static_cast<bool>(out);
}

int ReportProblems(const std::string& path, const std::vector<SourceProblem>& problems) {
    for (const SourceProblem& p : problems)
        std::fprintf(stderr, "%s:%d: %s\n", path.c_str(), p.line, p.message.c_str());
    return 1;
}

int Rules(const std::string& sourcePath, const std::string& phonesPath, const std::string& out) {
    PhoneTable phones;
    std::string error, source, rules;
    if (!ReadPhoneTable(phonesPath, phones, error)) return Fail(error);
    if (!ReadWhole(sourcePath, source)) return Fail(sourcePath + ": cannot be read");
    std::set<std::string> letters;
    for (const auto& [letter, phone] : phones) letters.insert(letter);
    std::vector<SourceProblem> problems;
    if (!CompileRuleSource(source, letters, rules, problems))
        return ReportProblems(sourcePath, problems);
    return WriteWhole(out, rules) ? 0 : Fail(out + ": cannot be written");
}

int Exceptions(const std::string& sourcePath, const std::string& out) {
    std::string source, exceptions;
    if (!ReadWhole(sourcePath, source)) return Fail(sourcePath + ": cannot be read");
    std::vector<SourceProblem> problems;
    if (!CompileExceptionSource(source, exceptions, problems))
        return ReportProblems(sourcePath, problems);
    return WriteWhole(out, exceptions) ? 0 : Fail(out + ": cannot be written");
}

// The optional length in percent at a[at]; false (told) when it is out of 20 to 100.
bool LengthPercent(const std::vector<std::string>& a, std::size_t at, int& percent) {
    percent = a.size() > at ? std::atoi(a[at].c_str()) : 100;
    if (percent >= 20 && percent <= 100) return true;
    Fail("the length of the sounds is 20 to 100 percent");
    return false;
}

int Record(const std::vector<std::string>& a) {
    int percent = 100;
    if (!LengthPercent(a, 3, percent)) return 1;
    return MakeRecordings(a[0], a[1], std::atoi(a[2].c_str()), percent / 100.0) ? 0 : 1;
}

int Units(const std::vector<std::string>& a) {
    int percent = 100;
    if (!LengthPercent(a, 5, percent)) return 1;
    PhoneTable phones;
    std::vector<UnitRecipe> units;
    std::string error;
    if (!ReadPhoneTable(a[0], phones, error) || !ReadUnitList(a[1], phones, units, error) ||
        !BuildUnitDatabase(units, a[2], a[3], std::atoi(a[4].c_str()), percent / 100.0, error))
        return Fail(error);
    return 0;
}

int Usage() {
    return Fail(
        "usage: mkvoice record LIST OUTDIR WPM [PERCENT] | dtmf LIST OUTDIR | "
        "units PHONES UNITS OUTDIR NAME WPM [PERCENT] | rules SOURCE PHONES OUT | exceptions "
        "SOURCE OUT");
}

int Run(const std::string& command, const std::vector<std::string>& a) {
    if (command == "record" && (a.size() == 3 || a.size() == 4)) return Record(a);
    if (command == "dtmf" && a.size() == 2) return MakeDtmfTones(a[0], a[1]) ? 0 : 1;
    if (command == "units" && (a.size() == 5 || a.size() == 6)) return Units(a);
    if (command == "rules" && a.size() == 3) return Rules(a[0], a[1], a[2]);
    if (command == "exceptions" && a.size() == 2) return Exceptions(a[0], a[1]);
    return Usage();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) return Usage();
    std::vector<std::string> args(argv + 2, argv + argc);
    int status = Run(argv[1], args);
    StopSpeechSource();
    return status;
}
