// The profile (INI file) reader, with the semantics the configuration was written for:
//   - sections and keys are matched without regard to case;
//   - blanks around the "=" and at both ends of a value are ignored;
//   - a value wholly enclosed in matching quotes (' or ") loses them;
//   - lines starting with ";" are comments;
//   - the first of duplicate sections or keys wins;
//   - a missing file, section or key gives the default;
//   - a bare file name (no folder separator) means that file in the Windows folder;
//   - lines of any length are read safely.
#pragma once
#include <cstddef>
#include <string>

namespace plat {

// Copies at most capacity - 1 characters of the value (or of the default) to out, always
// terminates it (when capacity > 0), and returns the number of characters copied.
std::size_t GetProfileString(const char* section, const char* key, const char* defaultValue,
                             char* out, std::size_t capacity, const char* fileName);

// Convenience form: the same rules, result as a string cut to capacity - 1.
std::string GetProfileString(const std::string& section, const std::string& key,
                             const std::string& defaultValue, std::size_t capacity,
                             const std::string& fileName);

}  // namespace plat
