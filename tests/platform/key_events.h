// Key events written out for comparing in tests: "down 41 S, up 41 S", a packet with its
// character ("down E7/225").
#pragma once
#include <cstdio>
#include <string>
#include <vector>

#include "platform/window/input.h"

inline std::string Describe(const std::vector<plat::InputEvent>& events) {
    std::string out;
    for (const plat::InputEvent& e : events) {
        if (!out.empty()) out += ", ";
        out += e.kind == plat::InputEvent::Kind::KeyDown ? "down " : "up ";
        char key[8];
        std::snprintf(key, sizeof key, "%02X", static_cast<unsigned>(e.key));
        out += key;
        if (e.key == plat::kKeyPacket) out += "/" + std::to_string(e.character);
        std::string mods = std::string(e.modifiers.ctrl ? "C" : "") + (e.modifiers.alt ? "A" : "") +
                           (e.modifiers.shift ? "S" : "");
        if (!mods.empty()) out += " " + mods;
    }
    return out;
}
