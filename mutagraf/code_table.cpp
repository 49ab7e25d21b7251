#include "mutagraf/code_table.h"

#include <bit>
#include <cstdint>

#include "mutagraf/text_lines.h"

namespace {

constexpr char kCommentMark = ';';

std::size_t HashSlot(std::uint64_t key, std::size_t slots) {
    const int bits = std::countr_zero(slots);
    return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15ull) >> (64 - bits));
}

std::uint64_t ChildKey(std::uint32_t parent, std::uint8_t byte) {
    return ((static_cast<std::uint64_t>(parent) << 8) | byte) + 1;
}

constexpr std::uint32_t kPairDepth = 2;  // "`x": its children are found by the pair of bytes

std::size_t PairSlot(std::uint8_t first, std::uint8_t second) {
    return static_cast<std::size_t>(first) << 8 | second;
}

std::uint32_t FindChild(const CodeTable& t, std::uint32_t parent, std::uint8_t byte) {
    if (parent == 0) return t.afterMark[byte];
    const CodeNode& p = t.nodes[parent];
    if (p.depth == kPairDepth) {
        return t.afterPair.empty() ? 0 : t.afterPair[PairSlot(p.lead, byte)];
    }
    const std::uint64_t key = ChildKey(parent, byte);
    const std::size_t mask = t.childKeys.size() - 1;
    for (std::size_t slot = HashSlot(key, t.childKeys.size());; slot = (slot + 1) & mask) {
        if (t.childKeys[slot] == key) return t.childNodes[slot];
        if (t.childKeys[slot] == 0) return 0;
    }
}

void PutInHash(CodeTable& t, std::uint32_t parent, std::uint8_t byte, std::uint32_t node) {
    const std::uint64_t key = ChildKey(parent, byte);
    const std::size_t mask = t.childKeys.size() - 1;
    std::size_t slot = HashSlot(key, t.childKeys.size());
    while (t.childKeys[slot] != 0) slot = (slot + 1) & mask;
    t.childKeys[slot] = key;
    t.childNodes[slot] = node;
}

std::uint32_t AddChild(CodeTable& t, std::uint32_t parent, std::uint8_t byte) {
    const auto node = static_cast<std::uint32_t>(t.nodes.size());
    CodeNode made;
    made.depth = t.nodes[parent].depth + 1;
    made.lead = byte;
    t.nodes.push_back(made);
    CodeNode& p = t.nodes[parent];
    ++p.children;
    if (parent == 0) {
        t.afterMark[byte] = node;
    } else if (p.depth == kPairDepth) {
        if (t.afterPair.empty()) t.afterPair.assign(256 * 256, 0);
        t.afterPair[PairSlot(p.lead, byte)] = node;
    } else {
        PutInHash(t, parent, byte, node);
    }
    return node;
}

// The hash holds every node below the pairs at most half full.
void ClearIndex(CodeTable& t) {
    std::size_t deeper = 0;
    for (const std::string& code : t.codes) deeper += code.size() > 3 ? code.size() - 3 : 0;
    const std::size_t slots = std::bit_ceil(2 * deeper + 2);
    CodeNode root;
    root.depth = 1;
    t.nodes.assign(1, root);
    t.afterMark.fill(0);
    t.afterPair.clear();
    t.childKeys.assign(slots, 0);
    t.childNodes.assign(slots, 0);
}

struct Match {
    int entry = 0;  // 0 for none
    std::size_t length = 1;
};

void Consider(const CodeNode& node, Match& best) {
    if (node.entry != 0 && (best.entry == 0 || node.entry < best.entry)) {
        best = Match{node.entry, node.depth};
    }
}

// Down from a node that matches the line up to p, as long as something below may come earlier
// in the table than the best match so far.
void WalkDown(const CodeTable& t, std::uint32_t node, std::string_view line, std::size_t p,
              Match& best) {
    for (;;) {
        const CodeNode& n = t.nodes[node];
        if (best.entry != 0 && n.firstBelow > best.entry) return;
        Consider(n, best);
        if (n.children == 0 || ++p >= line.size()) return;
        node = FindChild(t, node, static_cast<std::uint8_t>(line[p]));
        if (node == 0) return;
    }
}

// Entries are indexed in table order, so the first to reach a node is the smallest below it.
void IndexEntry(CodeTable& t, int entry) {
    const std::string& code = t.codes[static_cast<std::size_t>(entry - 1)];
    std::uint32_t node = 0;
    if (t.nodes[0].firstBelow == 0) t.nodes[0].firstBelow = entry;
    for (std::size_t k = 1; k < code.size(); ++k) {
        const auto byte = static_cast<std::uint8_t>(code[k]);
        std::uint32_t child = FindChild(t, node, byte);
        if (child == 0) child = AddChild(t, node, byte);
        node = child;
        if (t.nodes[node].firstBelow == 0) t.nodes[node].firstBelow = entry;
    }
    if (t.nodes[node].entry == 0) t.nodes[node].entry = entry;
}

// Copies every replacement into the pool, noting where each starts, and then the backtick alone,
// which is what stands for a backtick no code matches. A table whose pool or replacements are
// too large for an answer's fields leaves those answers to the walk.
void FillPool(CodeTable& t) {
    t.poolAt.clear();
    t.pool.clear();
    for (const std::string& text : t.replacements) {
        t.poolAt.push_back(t.pool.size());
        t.pool += text;
    }
    t.markAt = t.pool.size();
    t.pool += kCodeMark;
    t.pool.append(kReplacementSlack, '\0');
}

std::string_view PooledReplacement(const CodeTable& t, std::size_t index) {
    return std::string_view(t.pool.data() + t.poolAt[index], t.replacements[index].size());
}

// Every answer that needs no walk is a piece of the pool, the lone backtick included, so that
// the conversion takes the same path for a code that matches and one that does not.
PairAnswer AnswerOf(const CodeTable& t, Match best, bool longerCodes) {
    const bool none = best.entry == 0;
    const auto index = static_cast<std::size_t>(none ? 0 : best.entry - 1);
    const std::size_t textAt = none ? t.markAt : t.poolAt[index];
    const std::size_t length = none ? 1 : t.replacements[index].size();
    PairAnswer answer;
    answer.kind = PairAnswer::Matched;
    answer.textAt = static_cast<std::uint32_t>(textAt);
    answer.textLength = static_cast<std::uint16_t>(length);
    answer.consumed = static_cast<std::uint8_t>(none ? 1 : best.length);
    const bool tooLarge = textAt > UINT32_MAX || length > UINT16_MAX;
    if (tooLarge || longerCodes) answer.kind = PairAnswer::WalkIndex;
    return answer;
}

// The byte after the backtick decides the answer for all 256 bytes after it, except where a
// code of three bytes or more goes on.
void AnswerPairsAfter(CodeTable& t, std::uint8_t first) {
    Match best{t.nodes[0].entry, 1};
    const std::uint32_t one = t.afterMark[first];
    if (one != 0) Consider(t.nodes[one], best);
    const PairAnswer shared = AnswerOf(t, best, false);
    for (unsigned second = 0; second < 256; ++second) {
        const std::uint32_t two = one == 0 || t.afterPair.empty()
                                      ? 0
                                      : t.afterPair[PairSlot(first, std::uint8_t(second))];
        if (two == 0) {
            t.pairAnswers[PairSlot(first, std::uint8_t(second))] = shared;
            continue;
        }
        Match deeper = best;
        Consider(t.nodes[two], deeper);
        t.pairAnswers[PairSlot(first, std::uint8_t(second))] =
            AnswerOf(t, deeper, t.nodes[two].children > 0);
    }
}

void AnswerPairs(CodeTable& t) {
    FillPool(t);
    t.pairAnswers.resize(256 * 256);
    for (unsigned first = 0; first < 256; ++first) AnswerPairsAfter(t, std::uint8_t(first));
}

std::string_view RunUpToSpace(std::string_view text) {
    return text.substr(0, text.find(' '));
}

}  // namespace

TableLine ParseTableLine(std::string_view line) {
    TableLine parsed;
    if (line.empty() || line[0] == kCommentMark) return parsed;
    if (line[0] != kCodeMark) {
        parsed.kind = TableLineKind::Invalid;
        return parsed;
    }
    parsed.code = RunUpToSpace(line);
    if (parsed.code.size() > kLongestCode) {
        parsed.kind = TableLineKind::Invalid;
        parsed.code = {};
        return parsed;
    }
    parsed.kind = TableLineKind::Entry;
    const std::size_t next = line.find_first_not_of(' ', parsed.code.size());
    if (next != std::string_view::npos) parsed.replacement = RunUpToSpace(line.substr(next));
    return parsed;
}

bool AddCodeEntry(CodeTable& table, std::string_view code, std::string_view replacement) {
    if (table.count >= MaxCodeEntries) return false;
    table.codes.emplace_back(code);
    table.replacements.emplace_back(replacement);
    ++table.count;
    return true;
}

TableReadResult ReadCodeTableFile(std::FILE* file, CodeTable& table,
                                  const TableLineReport& report) {
    table = CodeTable{};
    TextLineReader reader;
    StartLineReader(reader, file);
    long lineNumber = 0;
    std::string_view line;
    while (ReadTextLine(reader, line)) {
        ++lineNumber;
        const TableLine parsed = ParseTableLine(line);
        if (parsed.kind == TableLineKind::Invalid) {
            report(lineNumber, TableLineProblem::Invalid);
        } else if (parsed.kind == TableLineKind::Entry &&
                   !AddCodeEntry(table, parsed.code, parsed.replacement)) {
            report(lineNumber, TableLineProblem::TableFull);
        }
    }
    IndexCodeTable(table);
    return TableReadResult{reader.failed, reader.error};
}

void IndexCodeTable(CodeTable& table) {
    ClearIndex(table);
    for (int entry = 1; entry <= table.count; ++entry) IndexEntry(table, entry);
    AnswerPairs(table);
}

// Walks the index from the backtick: the lone backtick, the node of the next byte, and down
// from the node of the next two.
Match WalkIndex(const CodeTable& t, std::string_view line, std::size_t at) {
    Match best{t.nodes[0].entry, 1};
    const std::size_t rest = line.size() - at - 1;
    const auto first = rest > 0 ? static_cast<std::uint8_t>(line[at + 1]) : 0;
    const std::uint32_t one = rest > 0 ? t.afterMark[first] : 0;
    const std::uint32_t two =
        rest > 1 && !t.afterPair.empty()
            ? t.afterPair[PairSlot(first, static_cast<std::uint8_t>(line[at + 2]))]
            : 0;
    if (one != 0) Consider(t.nodes[one], best);
    if (two != 0) WalkDown(t, two, line, at + 2, best);
    return best;
}

Replacement FindReplacementByWalk(const CodeTable& t, std::string_view line, std::size_t at) {
    if (t.nodes.empty()) return Replacement{line.substr(at, 1), 1};
    const Match best = WalkIndex(t, line, at);
    if (best.entry == 0) return Replacement{line.substr(at, 1), 1};
    return Replacement{PooledReplacement(t, static_cast<std::size_t>(best.entry - 1)), best.length};
}
