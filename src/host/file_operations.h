// The file half of the window system seam: the executable's own path and image, the
// configuration file, and the code page's double-byte rules. Implemented by the
// Win32 host, the in-memory host, and the POSIX file host. None of these raises.
#pragma once

#include <cstdint>

#include "host/seam_types.h"

namespace quindarvel::WindowSystem {

// The host's path rules (on Windows: "\\" and ":", "\\", 261 and 259 characters).
const PathRules& GetPathRules();

// How the host's text files end their lines (on Windows: kCr).
LineEnds GetLineEnds();

// Copies the running executable's full path into buf (size bytes) and NUL-terminates
// it; returns the characters copied without the NUL: 0 on failure, size when cut.
std::uint32_t GetModuleFileNameA(char* buf, std::uint32_t size);

// The address at which the running executable's image is loaded (module 0).
std::uintptr_t GetModuleHandleA();

// Opens the file at the NUL-terminated path with the given access, sharing,
// disposition and attributes; returns kNoFile on any failure.
FileHandle CreateFileA(const char* path, std::uint32_t access, std::uint32_t share,
                       std::uint32_t disposition, std::uint32_t attributes);

// Reads up to size bytes into buf and stores the count in *read (0 at the end of the
// file); returns 0 on success, else the host's error code (109: broken pipe).
std::uint32_t ReadFile(FileHandle file, void* buf, std::uint32_t size, std::uint32_t* read);

// Closes the file; returns 0 on success, else the host's error code.
std::uint32_t CloseHandle(FileHandle file);

// Whether the host's ANSI code page has double-byte characters at all.
bool IsDBCSEnabled();

// Whether byte starts a double-byte character in the host's ANSI code page.
bool IsDBCSLeadByte(std::uint8_t byte);

}  // namespace quindarvel::WindowSystem
