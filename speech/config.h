// The configuration file KELMAR.INI: where it is found, reading a value with the folder marker
// "@" expanded, and reading numbers and switches.
#pragma once
#include <string>

// Empty when the key or the file is missing. Never fails.
std::string ReadConfigValue(const std::string& section, const std::string& key);

struct ConfigNumber {
    long value = 0;      // the number, or the digits before the first bad character
    bool valid = false;  // the whole text was a number
};
// Leading blanks, an optional sign, then decimal digits, or hexadecimal after "$" or "0x".
// Numbers beyond the 32-bit range are invalid and keep the digits read before the overflow.
ConfigNumber ConfigInteger(const std::string& text);
// The same without the hexadecimal forms (the console's display settings).
ConfigNumber ConfigDecimal(const std::string& text);
bool ConfigSwitch(const std::string& text);
// Sets [section] key=value in the file ReadConfigValue reads, so that a setting changed by key
// is kept. False when it cannot be written; the reason is said on standard error.
bool WriteConfigValue(const std::string& section, const std::string& key, const std::string& value);

// The current folder when the speech services started (no trailing backslash).
const std::string& StartFolder();
void TakeStartFolder();
