#include "mutagraf/code_table.h"

#include <bit>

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

std::uint32_t FindChild(const CodeTable& t, std::uint32_t parent, std::uint8_t byte) {
    if (parent == 0) return t.afterMark[byte];
    const std::uint64_t key = ChildKey(parent, byte);
    const std::size_t mask = t.childKeys.size() - 1;
    for (std::size_t slot = HashSlot(key, t.childKeys.size());; slot = (slot + 1) & mask) {
        if (t.childKeys[slot] == key) return t.childNodes[slot];
        if (t.childKeys[slot] == 0) return 0;
    }
}

std::uint32_t AddChild(CodeTable& t, std::uint32_t parent, std::uint8_t byte) {
    const auto node = static_cast<std::uint32_t>(t.nodes.size());
    t.nodes.push_back(CodeNode{0, 0, t.nodes[parent].depth + 1});
    if (parent == 0) {
        t.afterMark[byte] = node;
        return node;
    }
    const std::uint64_t key = ChildKey(parent, byte);
    const std::size_t mask = t.childKeys.size() - 1;
    std::size_t slot = HashSlot(key, t.childKeys.size());
    while (t.childKeys[slot] != 0) slot = (slot + 1) & mask;
    t.childKeys[slot] = key;
    t.childNodes[slot] = node;
    return node;
}

// The hash of children holds every node below the first level at most half full.
void ClearIndex(CodeTable& t) {
    std::size_t deeper = 0;
    for (const std::string& code : t.codes) deeper += code.size() > 2 ? code.size() - 2 : 0;
    const std::size_t slots = std::bit_ceil(2 * deeper + 2);
    t.nodes.assign(1, CodeNode{0, 0, 1});
    t.afterMark.fill(0);
    t.childKeys.assign(slots, 0);
    t.childNodes.assign(slots, 0);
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
    parsed.kind = TableLineKind::Entry;
    parsed.code = RunUpToSpace(line);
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
}

Replacement FindReplacement(const CodeTable& t, std::string_view line, std::size_t at) {
    int best = t.nodes.empty() ? 0 : t.nodes[0].entry;
    std::size_t bestLength = 1;
    std::size_t p = at + 1;
    std::uint32_t node =
        p < line.size() && !t.nodes.empty() ? t.afterMark[static_cast<std::uint8_t>(line[p])] : 0;
    while (node != 0) {
        const CodeNode& n = t.nodes[node];
        if (best != 0 && n.firstBelow > best) break;  // nothing further down comes earlier
        if (n.entry != 0 && (best == 0 || n.entry < best)) {
            best = n.entry;
            bestLength = n.depth;
        }
        if (++p >= line.size()) break;
        node = FindChild(t, node, static_cast<std::uint8_t>(line[p]));
    }
    if (best == 0) return Replacement{line.substr(at, 1), 1};
    return Replacement{t.replacements[static_cast<std::size_t>(best - 1)], bestLength};
}
