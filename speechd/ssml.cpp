#include "speechd/ssml.h"

#include <algorithm>
#include <cstdlib>

#include "speechd/spoken_names.h"

namespace spd {

namespace {

constexpr int kMediumBreakMs = 500;
constexpr std::size_t kLongestEntity = 12;
constexpr long kLastCodePoint = 0x10FFFF;

struct SsmlReader {
    std::string_view in;
    std::size_t at = 0;
    bool searched = false;
    std::size_t close = std::string_view::npos;  // see NextClose
    std::string text;                            // UTF-8 of the text piece being read
    std::vector<SsmlPiece> pieces;
};

void EndText(SsmlReader& r) {
    if (r.text.empty()) return;
    std::string bytes = SpokenText(r.text);
    r.text.clear();
    if (!r.pieces.empty() && r.pieces.back().kind == SsmlPieceKind::Text) {
        r.pieces.back().text += bytes;
    } else {
        r.pieces.push_back({SsmlPieceKind::Text, std::move(bytes), 0});
    }
}

void AppendUtf8(std::string& out, long code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

// The character an entity stands for; false when it is none we know (it is then read as text).
bool DecodeEntity(std::string_view name, std::string& out) {
    if (name == "lt") return out += '<', true;
    if (name == "gt") return out += '>', true;
    if (name == "amp") return out += '&', true;
    if (name == "quot") return out += '"', true;
    if (name == "apos") return out += '\'', true;
    if (name.size() < 2 || name[0] != '#') return false;
    const bool hex = name[1] == 'x' || name[1] == 'X';
    std::string digits(name.substr(hex ? 2 : 1));
    if (digits.empty()) return false;
    char* end = nullptr;
    long code = std::strtol(digits.c_str(), &end, hex ? 16 : 10);
    if (*end != '\0' || code <= 0 || code > kLastCodePoint) return false;
    AppendUtf8(out, code);
    return true;
}

void ReadEntity(SsmlReader& r) {
    // Only as far as the longest entity: an "&" that never closes costs no search to the end.
    std::size_t semicolon = r.in.substr(0, r.at + kLongestEntity + 1).find(';', r.at + 1);
    if (semicolon != std::string_view::npos &&
        DecodeEntity(r.in.substr(r.at + 1, semicolon - r.at - 1), r.text)) {
        r.at = semicolon + 1;
        return;
    }
    r.text += '&';
    ++r.at;
}

// The value of attribute `name` in the inside of a tag, entities decoded; empty when absent.
std::string Attribute(std::string_view tag, std::string_view name) {
    std::size_t from = 0;
    while ((from = tag.find(name, from)) != std::string_view::npos) {
        std::size_t at = from + name.size();
        const bool wordStart =
            from > 0 && (tag[from - 1] == ' ' || tag[from - 1] == '\t' || tag[from - 1] == '\n');
        from = at;
        while (at < tag.size() && tag[at] == ' ') ++at;
        if (!wordStart || at >= tag.size() || tag[at] != '=') continue;
        ++at;
        while (at < tag.size() && tag[at] == ' ') ++at;
        if (at >= tag.size() || (tag[at] != '"' && tag[at] != '\'')) continue;
        std::size_t close = tag.find(tag[at], at + 1);
        if (close == std::string_view::npos) return {};
        SsmlReader inner;
        inner.in = tag.substr(at + 1, close - at - 1);
        while (inner.at < inner.in.size()) {
            if (inner.in[inner.at] == '&') {
                ReadEntity(inner);
            } else {
                inner.text += inner.in[inner.at++];
            }
        }
        return inner.text;
    }
    return {};
}

std::string_view TagName(std::string_view tag) {
    std::size_t end = 0;
    while (end < tag.size() && tag[end] != ' ' && tag[end] != '/' && tag[end] != '\t' &&
           tag[end] != '\n')
        ++end;
    return tag.substr(0, end);
}

// "750ms", "1.5s"; a strength names a pause of its own.
int BreakMs(std::string_view tag) {
    std::string time = Attribute(tag, "time");
    if (!time.empty()) {
        char* end = nullptr;
        double value = std::strtod(time.c_str(), &end);
        std::string_view unit(end);
        double ms = unit == "s" ? value * 1000 : value;
        if (!(ms > 0)) return 0;  // also not a number
        return ms > kLongestBreakMs ? kLongestBreakMs : static_cast<int>(ms);
    }
    std::string strength = Attribute(tag, "strength");
    if (strength == "none") return 0;
    if (strength == "x-weak" || strength == "weak") return kMediumBreakMs / 4;
    if (strength == "strong" || strength == "x-strong") return kMediumBreakMs * 2;
    return kMediumBreakMs;
}

void TakeTag(SsmlReader& r, std::string_view tag) {
    std::string_view name = TagName(tag);
    if (name == "mark") {
        // A mark without a name (or with its quote left open) marks no point anyone asked for.
        std::string mark = Attribute(tag, "name").substr(0, kLongestMarkName);
        if (mark.empty()) return;
        EndText(r);
        r.pieces.push_back({SsmlPieceKind::Mark, std::move(mark), 0});
    } else if (name == "break") {
        EndText(r);
        r.pieces.push_back({SsmlPieceKind::Break, {}, BreakMs(tag)});
    } else if (name == "/p" || name == "/s" || name == "br" || name == "br/") {
        r.text += ' ';  // the end of a paragraph parts its last word from the next
    }
}

// The first ">" after the "<" at `at`. The one found before is still that one unless `at` has
// passed it (`at` only grows), so a text of many "<" and no ">" is searched once, not once for
// each "<".
std::size_t NextClose(SsmlReader& r) {
    const std::size_t from = r.at + 1;
    if (!r.searched || (r.close != std::string_view::npos && r.close < from)) {
        r.close = r.in.find('>', from);
        r.searched = true;
    }
    return r.close;
}

// A "<" that opens no tag (no ">" after it before another "<") is a character of the text.
void ReadTag(SsmlReader& r) {
    const std::size_t close = NextClose(r);
    const bool opens = close != std::string_view::npos &&
                       r.in.substr(0, close).find('<', r.at + 1) == std::string_view::npos;
    if (!opens) {
        r.text += '<';
        ++r.at;
        return;
    }
    std::string_view tag = r.in.substr(r.at + 1, close - r.at - 1);
    r.at = close + 1;
    if (tag.rfind("!--", 0) == 0 || tag.rfind('?', 0) == 0) return;
    if (!tag.empty() && tag.back() == '/') tag.remove_suffix(1);
    TakeTag(r, tag);
}

}  // namespace

std::vector<SsmlPiece> ReadSsml(std::string_view utf8) {
    SsmlReader r;
    r.in = utf8;
    r.text.reserve(utf8.size());
    while (r.at < r.in.size()) {
        const char c = r.in[r.at];
        if (c == '<' && NextClose(r) != std::string_view::npos) {
            ReadTag(r);
        } else if (c == '&') {
            ReadEntity(r);
        } else {
            // Plain text up to the next sign of markup taken in one piece; with no ">" left,
            // no "<" can open a tag any more and is plain text too.
            const bool tagsLeft = NextClose(r) != std::string_view::npos;
            const std::size_t end =
                std::min(r.in.size(), r.in.find_first_of(tagsLeft ? "<&" : "&", r.at + 1));
            r.text.append(r.in.substr(r.at, end - r.at));
            r.at = end;
        }
    }
    EndText(r);
    return std::move(r.pieces);
}

}  // namespace spd
