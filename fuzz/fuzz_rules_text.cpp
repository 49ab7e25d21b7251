// TextToPhonemes on arbitrary text with a small rule set that uses every context symbol.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tradutor/rules.h"

namespace {

// Each rule has the letters to replace in parentheses, context marks before or after them, and the
// phonemes after "="; the last rule maps a blank to a blank.
constexpr const char* kRules =
    "#(S)#=z|\n%(R)=rr|\n(R)%=r|\n(RR)=rr|\n](S)[=s|\n_(SS)=s|\n|(T)=t|\n(A~)&=a~|\n(A)*=a|\n"
    "(A)=a|\n(C)+=s|\n(CH)=x|\n(C)=k|\n(E)\\%=i|\n(E)=e|\n(L)%=w|\n(L)=l|\n(M)%=~|\n(M)=m|\n"
    "(O)%=u|\n(O)=o|\n(QU)+=k|\n(Q)=k|\n(U)=u|\n(X)=x|\n( )= |\n";
// Besides plain entries, the exceptions include an empty translation ("x=") and a line with no
// "=", so the loader meets both.
constexpr const char* kExceptions = "pais=paIs\nx=\nsemigual\nmes=mEs|c\n";

bool LoadOnce() {
    std::FILE* rules = std::tmpfile();
    std::fputs(kRules, rules);
    std::rewind(rules);
    ReadSoundRules(rules);
    std::fclose(rules);
    std::FILE* exceptions = std::tmpfile();
    std::fputs(kExceptions, exceptions);
    std::rewind(exceptions);
    ReadWordExceptions(exceptions);
    std::fclose(exceptions);
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The static runs LoadOnce only on the first input; the rules and exceptions it loads stay in
    // place for every later run.
    static const bool loaded = LoadOnce();
    (void)loaded;
    TextToPhonemes(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
