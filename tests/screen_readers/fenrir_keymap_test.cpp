// The keys Fenrir's terminal emulation takes for itself, read from the key map Fenrir ships and
// decoded as our terminal decodes the same bytes, must be exactly the keys the README's table
// for Fenrir users lists: a Fenrir that takes a new key, or a table that forgets one, fails here.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <set>
#include <string>

#include "platform/terminal/backend_terminal.h"

namespace {

constexpr const char* kPtyMap = "/etc/fenrirscreenreader/keyboard/pty.conf";

std::string KeyName(plat::Key key) {
    struct Named {
        plat::Key key;
        const char* name;
    };
    static constexpr Named kNames[] = {
        {plat::kKeyEscape, "Esc"},
        {plat::kKeyLeft, "Left"},
        {plat::kKeyRight, "Right"},
        {plat::kKeyUp, "Up"},
        {plat::kKeyDown, "Down"},
        {plat::kKeyHome, "Home"},
        {plat::kKeyEnd, "End"},
        {plat::kKeyInsert, "Insert"},
        {plat::kKeyDelete, "Delete"},
        {plat::kKeyPageUp, "Page Up"},
        {plat::kKeyPageDown, "Page Down"},
    };
    for (const Named& n : kNames)
        if (n.key == key) return n.name;
    if (key >= plat::kKeyF1 && key <= plat::kKeyF1 + 23)
        return "F" + std::to_string(key - plat::kKeyF1 + 1);
    return "";
}

// "Ctrl+Shift+F5", as the README writes keys.
std::string Named(const plat::InputEvent& e) {
    std::string name =
        e.key == plat::kKeyPacket ? std::string(1, static_cast<char>(e.character)) : KeyName(e.key);
    if (name.empty()) return "";
    if (e.modifiers.shift && e.key != plat::kKeyPacket) name = "Shift+" + name;
    if (e.modifiers.alt) name = "Alt+" + name;
    if (e.modifiers.ctrl) name = "Ctrl+" + name;
    return name;
}

// "^[[1;5D" as the key map writes it: ^[ is Esc.
std::string Bytes(std::string written) {
    for (std::size_t at; (at = written.find("^[")) != std::string::npos;)
        written.replace(at, 2, "\x1b");
    return written;
}

std::string Decoded(const std::string& bytes) {
    plat::term::KeyDecoder decoder;
    decoder.Feed(bytes);
    decoder.Timeout();
    for (const plat::InputEvent& e : decoder.Take())
        if (e.kind == plat::InputEvent::Kind::KeyDown) return Named(e);
    return "";
}

std::set<std::string> TakenByFenrir(std::set<std::string>& undecoded) {
    std::ifstream map(kPtyMap);
    std::set<std::string> taken;
    for (std::string line; std::getline(map, line);) {
        const std::size_t equals = line.rfind('=');
        if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
        std::string keys = line.substr(0, equals);
        if (keys.rfind("2,", 0) == 0) keys = keys.substr(2);  // pressed twice: still its key
        const std::string name = Decoded(Bytes(keys));
        (name.empty() ? undecoded : taken).insert(name.empty() ? keys : name);
    }
    return taken;
}

// The first column of the README's table under "Keys Fenrir takes", each key in backticks.
std::set<std::string> Documented() {
    std::ifstream readme(std::string(KELMAR_SOURCE_DIR) + "/README.md");
    std::set<std::string> keys;
    bool inSection = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("#", 0) == 0)
            inSection = line.find("Keys Fenrir takes") != std::string::npos;
        if (!inSection || line.rfind("| `", 0) != 0) continue;
        const std::string first = line.substr(0, line.find(" |", 2));
        for (std::size_t at = first.find('`'); at != std::string::npos;) {
            const std::size_t end = first.find('`', at + 1);
            if (end == std::string::npos) break;
            keys.insert(first.substr(at + 1, end - at - 1));
            at = first.find('`', end + 1);
        }
    }
    return keys;
}

TEST(FenrirKeyMap, TheReadmeListsEveryKeyFenrirTakesAndNoOther) {
    if (!std::filesystem::exists(kPtyMap)) GTEST_SKIP() << "fenrir is not installed";
    std::set<std::string> undecoded;
    const std::set<std::string> taken = TakenByFenrir(undecoded);
    ASSERT_FALSE(taken.empty());
    const std::set<std::string> documented = Documented();
    for (const std::string& key : taken)
        EXPECT_TRUE(documented.count(key)) << key << " is taken by Fenrir but not in the README";
    for (const std::string& key : documented)
        EXPECT_TRUE(taken.count(key)) << key << " is in the README but Fenrir does not take it";
    // What our decoder takes for no key (Alt+[ and Alt+] begin escape sequences, Alt+\ ends
    // one) never reaches our programs as a key, taken or not.
    for (const std::string& keys : undecoded) std::cout << "not a key of ours: " << keys << "\n";
}

TEST(FenrirKeyMap, SequencesDecodeAsTheKeysTheReadmeNames) {
    struct Case {
        const char* written;
        const char* name;
    };
    const Case cases[] = {{"^[", "Esc"},
                          {"^[OP", "F1"},
                          {"^[[1;5D", "Ctrl+Left"},
                          {"^[[1;2C", "Shift+Right"},
                          {"^[[24;3~", "Alt+F12"},
                          {"^[[17;5~", "Ctrl+F6"},
                          {"^[[1;3F", "Alt+End"},
                          {"^[[1;6D", "Ctrl+Shift+Left"}};
    for (const Case& c : cases) EXPECT_EQ(Decoded(Bytes(c.written)), c.name) << c.written;
}

}  // namespace
