// The plain types and Windows constants that cross the window system seam. They
// name no Windows type, so logic files and every host can share them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace quindarvel {

// A top-level window, as the host's 32-bit handle value; 0 means no window.
using WindowHandle = std::uint32_t;

// An open file; kNoFile means the open failed.
using FileHandle = std::uintptr_t;
inline constexpr FileHandle kNoFile = 0;

// A window's outer rectangle in screen pixels; right and bottom lie just outside.
struct WindowRect {
    std::int32_t left = 0;
    std::int32_t top = 0;
    std::int32_t right = 0;
    std::int32_t bottom = 0;
    friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// The edge that start + size gives in a 32-bit field, wrapping rather than overflowing.
constexpr std::int32_t EdgeAt(std::int32_t start, std::int32_t size) {
    return static_cast<std::int32_t>(static_cast<std::uint32_t>(start) +
                                     static_cast<std::uint32_t>(size));
}

// A rectangle asked for, as SetWindowPos takes it: where the window's outer top-left
// corner goes, then its width and height. The zoom's arithmetic makes it and every
// host carries it out within its own bounds.
struct Placement {
    std::int32_t x = 0, y = 0;
    // Below 0 where a window shrinks past nothing; Windows takes that as 0, and the Linux
    // desktops as their least size.
    std::int32_t cx = 0, cy = 0;
    friend bool operator==(const Placement&, const Placement&) = default;
};

// The rectangle that a placement leaves a window at on Windows, which takes a negative
// width or height as 0.
constexpr WindowRect PlacedRect(const Placement& p) {
    return {p.x, p.y, EdgeAt(p.x, p.cx < 0 ? 0 : p.cx), EdgeAt(p.y, p.cy < 0 ? 0 : p.cy)};
}

// The Windows constants that the logic passes through the seam unchanged.
inline constexpr std::uint32_t kGenericRead = 0x80000000u;
inline constexpr std::uint32_t kFileShareRead = 0x00000001u;
inline constexpr std::uint32_t kOpenExisting = 3;
inline constexpr std::uint32_t kFileAttributeNormal = 0x00000080u;
inline constexpr std::uint32_t kSwpNoZOrder = 0x0004u;
inline constexpr std::uint32_t kSwpNoActivate = 0x0010u;
inline constexpr std::uint32_t kSwpNoSendChanging = 0x0400u;
inline constexpr std::uint32_t kMbOk = 0x0000u;
inline constexpr std::uint32_t kMbIconStop = 0x0010u;
inline constexpr std::uint32_t kMbTaskModal = 0x2000u;
inline constexpr std::uint32_t kErrorBrokenPipe = 109;
inline constexpr std::int32_t kGwlStyle = -16;
inline constexpr std::uint32_t kWsVisible = 0x10000000u;
inline constexpr std::uint32_t kWsMinimize = 0x20000000u;
inline constexpr std::uint32_t kWsMaximize = 0x01000000u;

// How the host's paths are split and how long they may be.
struct PathRules {
    std::string_view directory_delimiters;  // bytes that end a directory part
    std::string_view file_name_delimiters;  // bytes before a bare file name
    std::uint32_t module_path_buffer;       // characters for the executable's path
    std::size_t max_open_path;              // the longest path an open takes
};

// The rules of Windows paths, which the Win32 host and the in-memory host share.
inline constexpr PathRules kWindowsPathRules{"\\:", "\\", 261, 259};

// Which bytes end a line of a text file on the host. On Windows a CR ends a line
// (with the LF after it, if any) and a lone LF is part of the line; on POSIX, whose
// editors end lines with a lone LF, a lone LF ends a line too.
enum class LineEnds { kCr, kCrOrLf };

// What a desktop says of a window beyond the Windows style bits.
struct WindowStates {
    bool tiled = false;        // laid out by the desktop, which alone places it
    bool full_screen = false;  // made to fill its screen
    // The host may leave it at another size than a placement asks for (its program's
    // minimum or maximum, the desktop's bounds), and then centres it on the size
    // granted where the placement's centre was.
    bool size_may_be_bounded = false;
    // A placement takes a maximized or full-screen window out of that state and gives it
    // the rectangle asked for, rather than leave it filling the screen.
    bool placed_out_of_state = false;
    friend bool operator==(const WindowStates&, const WindowStates&) = default;
};

// Where the failure report reaches the user on this host, as things stand now.
struct ReportPlaces {
    bool box = false;             // the "Application Error" box (Windows)
    bool standard_error = false;  // the process's standard error (Linux, always)
    bool notification = false;    // the desktop's notification service
    bool dialog = false;          // an "Application Error" dialog on an X display
};

// Called once per top-level window; the answer is the host's "continue" flag.
using EnumWindowsProc = bool (*)(WindowHandle window, void* context);

}  // namespace quindarvel
