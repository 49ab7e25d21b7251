// A headless window whose procedure records the messages it gets, and a pump that feeds a key
// script through the real message loop (peek, translate, dispatch, wait).
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/headless/headless.h"
#include "platform/os/messages.h"
#include "platform/window/keys.h"
#include "platform/window/window.h"

struct SeenMessage {
    plat::WindowHandle window;
    std::uint32_t id;
    plat::WParam wparam;
    plat::LParam lparam;
    bool ctrl, alt, shift;  // KeyHeld while the message was handled
};

inline std::vector<SeenMessage>& SeenMessages() {
    static std::vector<SeenMessage> seen;
    return seen;
}

// Answers nothing itself; everything goes on to the platform's default handling.
inline plat::LResult RecordingProc(plat::WindowHandle w, std::uint32_t id, plat::WParam wp,
                                   plat::LParam lp) {
    SeenMessages().push_back({w, id, wp, lp, plat::KeyHeld(plat::kKeyControl),
                              plat::KeyHeld(plat::kKeyAlt), plat::KeyHeld(plat::kKeyShift)});
    return plat::DefaultWindowProc(w, id, wp, lp);
}

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        plat::RegisterWindowClass("PlatformTest", RecordingProc, plat::Colour{0, 0, 0});
        plat::headless::LoadKeyScript("");
        Drain();
        window_ = plat::CreateWindow("PlatformTest", "test", 400, 300, false);
        ASSERT_NE(window_, 0);
        Drain();
        SeenMessages().clear();
    }
    void TearDown() override {
        plat::SetWindowProc(window_, plat::DefaultWindowProc);
        plat::DestroyWindow(window_);
        Drain();
        SeenMessages().clear();
    }

    // Dispatches everything pending, without waiting.
    static void Drain() {
        plat::Message m;
        while (plat::PeekMessage(m)) {
            plat::TranslateMessage(m);
            plat::DispatchMessage(m);
        }
    }

    // Runs the whole key script through the message loop, as a program waiting for keys does.
    static void PumpScript(const std::string& script) {
        plat::headless::LoadKeyScript(script);
        for (;;) {
            Drain();
            if (plat::headless::KeyScriptExhausted()) break;
            plat::WaitMessage();
        }
        Drain();
    }

    // The keyboard and close messages seen, as "name wparam MODIFIERS" joined by ", ".
    static std::string KeyTrace() {
        std::string out;
        for (const SeenMessage& m : SeenMessages()) {
            const char* name = nullptr;
            switch (m.id) {
                case plat::kMsgKeyDown:
                    name = "down";
                    break;
                case plat::kMsgKeyUp:
                    name = "up";
                    break;
                case plat::kMsgChar:
                    name = "char";
                    break;
                case plat::kMsgSysKeyDown:
                    name = "sysdown";
                    break;
                case plat::kMsgSysKeyUp:
                    name = "sysup";
                    break;
                case plat::kMsgSysChar:
                    name = "syschar";
                    break;
                case plat::kMsgClose:
                    name = "close";
                    break;
                default:
                    continue;
            }
            if (!out.empty()) out += ", ";
            out += name;
            if (m.id != plat::kMsgClose) out += " " + std::to_string(m.wparam);
            std::string mods =
                std::string(m.ctrl ? "C" : "") + (m.alt ? "A" : "") + (m.shift ? "S" : "");
            if (!mods.empty()) out += " " + mods;
        }
        return out;
    }

    plat::WindowHandle window_ = 0;
};
