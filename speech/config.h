// The configuration file KELMAR.INI: where it is found, reading a value with the folder marker
// "@" expanded, and reading numbers and switches.
#pragma once
#include <string>

// Empty when the key or the file is missing. Never fails.
std::string ReadConfigValue(const std::string& section, const std::string& key);
// Keeps a setting changed by key: sets [section] key=value in the user's own KELMAR.INI (or the
// one in the folder $KELMAR_WINDIR names), made from the file ReadConfigValue reads when it is
// not there yet, so the system's file and the build's are never written. Every setting changed
// by a key goes through here. False when it cannot be written; the reason is said on standard
// error.
bool WriteConfigValue(const std::string& section, const std::string& key, const std::string& value);

struct ConfigNumber {
    long value = 0;      // the number, or the digits before the first bad character
    bool valid = false;  // the whole text was a number
    int overflow = 0;    // +1 or -1: the digits went on beyond the 32-bit range, on that side
};
// Leading blanks, an optional sign, then decimal digits, or hexadecimal after "$" or "0x".
// Numbers beyond the 32-bit range are invalid and keep the digits read before the overflow.
ConfigNumber ConfigInteger(const std::string& text);
// The same without the hexadecimal forms (the console's display settings).
ConfigNumber ConfigDecimal(const std::string& text);
bool ConfigSwitch(const std::string& text);
// A setting held to its documented range. A number beyond what 32 bits hold counts as out of
// range on its side (never as the digits read before it went over). A value outside
// [least, most] is said on standard error, naming the key and the value as written, and the
// nearest end is used. `least` <= `most`.
struct SettingRange {
    long least;
    long most;
    const char* unit;  // said after the range: "ms", "samples", "pixels"; may be empty
};
long HeldSetting(const std::string& section, const std::string& key, const std::string& text,
                 const ConfigNumber& number, const SettingRange& range);

// The current folder when the speech services started (no trailing backslash).
const std::string& StartFolder();
void TakeStartFolder();
