// A started platform and console for the tests of one process, with KELMAR.INI taken from a
// private Windows folder that each test may fill.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "crt/console.h"
#include "crt/crt.h"
#include "platform/os/messages.h"
#include "platform/os/process.h"

class ConsoleTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        static const bool started = [] {
            const std::filesystem::path folder =
                std::filesystem::temp_directory_path() / ("crt_test_" + std::to_string(::getpid()));
            std::filesystem::create_directories(folder);
            ::setenv("KELMAR_WINDIR", folder.c_str(), 1);
            ::unsetenv("KELMAR_KEYS");
            plat::StartPlatform();
            StartKmCrtUnit();
            return true;
        }();
        (void)started;
    }

    void SetUp() override {
        ClearScreen();
        while (KeyAvailable()) ReadKeyCode();
    }

    static std::filesystem::path WindowsFolder() { return std::getenv("KELMAR_WINDIR"); }

    // Replaces KELMAR.INI of the Windows folder (no file when text is empty).
    static void WriteIni(const std::string& text) {
        const auto path = WindowsFolder() / "KELMAR.INI";
        std::filesystem::remove(path);
        if (text.empty()) return;
        std::ofstream(path, std::ios::binary) << text;
    }

    // The row as it is on screen, without trailing blanks.
    static std::string Row(int row) {
        std::string text;
        for (int column = 1; column <= 80; ++column) text += char(ScreenCharAt(column, row));
        return text.substr(0, text.find_last_not_of(' ') + 1);
    }

    static void Post(std::uint32_t id, std::uintptr_t wparam) {
        plat::PostMessage(ConsoleWindowHandle(), id, wparam, 0);
    }

    // Every code queued now, oldest first.
    static std::string TakeQueuedCodes() {
        std::string codes;
        while (KeyAvailable()) codes += char(ReadKeyCode());
        return codes;
    }
};
