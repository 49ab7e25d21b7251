// Writing one value of a profile (INI file), as the profile reader (profile.h) will read it
// back: the first section of that name and its first key of that name are the ones changed;
// every other line, remark and line end stays as it was.
#pragma once
#include <string>
#include <string_view>

namespace plat {

// The text with [section] key=value set: the key's line replaced, or a line added after the
// section's last value, or the section added at the end. Line ends follow the text's first one.
std::string ProfileTextWithValue(std::string_view text, std::string_view section,
                                 std::string_view key, std::string_view value);

// Sets the value in the file (a bare name is the file in the Windows folder), creating it when
// missing, as one locked read-modify-write (locked_save.h): programs saving at once each keep the
// others' values, a failure leaves the old file as it was, the file keeps its mode, and a file
// that is a link is written where it points. False, with the reason in `error`, when it cannot be
// done (including a file saved as UTF-16, which this writer does not rewrite).
bool WriteProfileString(const std::string& section, const std::string& key,
                        const std::string& value, const std::string& fileName, std::string& error);

}  // namespace plat
