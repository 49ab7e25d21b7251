// The rule and exception loaders on arbitrary files, then the transcription with what they
// loaded. The input is the rule file, a NUL byte, the exception file, a NUL byte, the text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "tradutor/rules.h"

namespace {

std::string_view TakePart(std::string_view& rest) {
    const std::size_t end = rest.find('\0');
    const std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view{} : rest.substr(end + 1);
    return part;
}

template <typename Reader>
void ReadFrom(std::string_view bytes, Reader reader) {
    std::FILE* file = std::tmpfile();
    if (!file) return;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::rewind(file);
    reader(file);
    std::fclose(file);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    ReadFrom(TakePart(rest), ReadSoundRules);
    ReadFrom(TakePart(rest), ReadWordExceptions);
    TextToPhonemes(std::string(rest));
    TextToPhonemes("casa amor aqui rainha paism cpf d'\xE1gua kiwi \xE7\xE3o");
    FreeSoundRules();
    return 0;
}
