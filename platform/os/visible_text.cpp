#include "platform/os/visible_text.h"

namespace plat {
namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at s[at] (1 for ASCII), 0 when it is not one.
// Overlong forms and surrogates are not well-formed: a terminal could read them otherwise.
std::size_t SequenceLength(std::string_view s, std::size_t at) {
    const auto lead = static_cast<unsigned char>(s[at]);
    if (lead < 0x80) return 1;
    const std::size_t n = lead >= 0xC2 && lead <= 0xDF   ? 2
                          : lead >= 0xE0 && lead <= 0xEF ? 3
                          : lead >= 0xF0 && lead <= 0xF4 ? 4
                                                         : 0;
    if (n == 0 || at + n > s.size()) return 0;
    for (std::size_t i = 1; i < n; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(s[at + i]))) return 0;
    }
    const auto second = static_cast<unsigned char>(s[at + 1]);
    if ((lead == 0xE0 && second < 0xA0) || (lead == 0xED && second >= 0xA0) ||
        (lead == 0xF0 && second < 0x90) || (lead == 0xF4 && second >= 0x90)) {
        return 0;
    }
    return n;
}

bool IsC0Control(unsigned char b) {
    return (b < 0x20 && b != '\n' && b != '\t') || b == 0x7F;
}

// "\xHH" for a byte, "\u00HH" for a C1 control written in UTF-8.
void PutEscape(const char* prefix, std::size_t prefixLength, unsigned char b, TextSink put,
               void* context) {
    const char digits[2] = {kHex[b >> 4], kHex[b & 15]};
    put(prefix, prefixLength, context);
    put(digits, 2, context);
}

}  // namespace

void WriteVisibleText(std::string_view s, TextSink put, void* context) {
    std::size_t plain = 0;  // start of the run of bytes that go out as they are
    std::size_t at = 0;
    while (at < s.size()) {
        const auto b = static_cast<unsigned char>(s[at]);
        const std::size_t n = SequenceLength(s, at);
        const bool c1 = n == 2 && b == 0xC2 && static_cast<unsigned char>(s[at + 1]) < 0xA0;
        if (n != 0 && !c1 && !(n == 1 && IsC0Control(b))) {
            at += n;
            continue;
        }
        put(s.data() + plain, at - plain, context);
        if (c1) {
            PutEscape("\\u00", 4, static_cast<unsigned char>(s[at + 1]), put, context);
        } else {
            PutEscape("\\x", 2, b, put, context);
        }
        at += c1 ? 2 : 1;
        plain = at;
    }
    put(s.data() + plain, s.size() - plain, context);
}

std::string VisibleText(std::string_view utf8) {
    std::string out;
    out.reserve(utf8.size());
    WriteVisibleText(
        utf8,
        [](const char* bytes, std::size_t count, void* context) {
            static_cast<std::string*>(context)->append(bytes, count);
        },
        &out);
    return out;
}

}  // namespace plat
