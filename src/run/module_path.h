// The executable's path: fetched from the host once per run, then split into its
// directory part, where the configuration file lies, and its file name, which the
// failure report names. The splits are pure byte scans; the code page's lead bytes
// come in as a predicate (nullptr without double-byte characters).
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace quindarvel {

// The running executable's path as the host gave it, up to its first NUL; whole is
// false when the host failed (answered 0) or cut the path to its buffer.
struct ExecutablePath {
    std::string path;
    bool whole = false;
};

// Asks the host for the running executable's path, with the host's buffer size.
ExecutablePath ModulePath();

using LeadBytePredicate = bool (*)(std::uint8_t);

// The length of path up to and including its last delimiter (on Windows "\" or ":");
// 0 without one. A byte that trails a double-byte character is no delimiter.
std::size_t DirectoryLength(std::string_view path, std::string_view delimiters,
                            LeadBytePredicate is_lead_byte);

// What follows the last delimiter of path (on Windows "\"), all of it without one,
// with the same rule for trail bytes.
std::string_view FileName(std::string_view path, std::string_view delimiters,
                          LeadBytePredicate is_lead_byte);

}  // namespace quindarvel
