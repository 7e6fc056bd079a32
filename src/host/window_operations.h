// The window half of the window system seam: the top-level windows, their titles and
// rectangles, the placement request and the error box. Implemented by the Win32
// host, the in-memory host, the Linux host (a desktop of its table, picked at the first
// window operation) and the benchmarks' desktop without windows. Functions marked "may
// raise" raise a Failure of kind EInOutError on a host that can't reach its windows (on
// Linux: no desktop to work on, or one that doesn't answer, answers too slowly or sends
// what no desktop would), and, as anything that allocates, std::bad_alloc when memory
// runs out; the others never raise. The Win32 host never raises.
#pragma once

#include <cstdint>

#include "host/seam_types.h"

namespace quindarvel::WindowSystem {

// Calls proc(window, context) for every top-level window in the host's order (on
// Windows, top of the stacking order first), on this thread, before returning; stops
// early only if proc answers false. May raise.
void EnumWindows(EnumWindowsProc proc, void* context);

// The length of the window's title in characters; 0 or less means no title.
// May raise.
std::int32_t GetWindowTextLengthA(WindowHandle window);

// Copies at most size - 1 characters of the title and a NUL into buf (size > 0);
// returns the characters copied. May raise.
std::int32_t GetWindowTextA(WindowHandle window, char* buf, std::int32_t size);

// Fills *rect with the window's outer rectangle; leaves it untouched for a window
// that no longer exists. May raise.
void GetWindowRect(WindowHandle window, WindowRect* rect);

// The window's style (index kGwlStyle), of which kWsVisible, kWsMinimize and
// kWsMaximize are relied on; 0 for a window that no longer exists. Only the check
// program asks. May raise.
std::int32_t GetWindowLongA(WindowHandle window, std::int32_t index);

// What the desktop says of the window beyond its style: tiled, full screen, a size it
// may bound; nothing on Windows, and for a window that no longer exists. Only the check program
// asks. May raise.
WindowStates GetWindowStates(WindowHandle window);

// Moves and resizes the window (left, top, width, height in pixels) with the given
// SWP_ flags; insert_after is ignored under kSwpNoZOrder. May raise.
void SetWindowPos(WindowHandle window, WindowHandle insert_after, std::int32_t x, std::int32_t y,
                  std::int32_t cx, std::int32_t cy, std::uint32_t flags);

// The outer rectangle that SetWindowPos with the placement's arguments leaves the
// window at, as this host carries placements out: its bounds applied (on X11, 16-bit
// positions and sizes of at least a pixel), or the window's rectangle as it is where
// the host doesn't place that window (a tiled window on sway). Places nothing; the
// hosts that answer GetWindowRect with a placement still to be made answer it with
// this. May raise.
WindowRect RectAfterPlacement(WindowHandle window, const Placement& placement);

// Makes the placements the host still holds take effect (the Linux desktops hold them
// to the end of the run), and waits for the windows as the host does; nothing on a host
// that places at once (Windows). The run calls it once, after its last entry, so that a
// desktop failing then is reported as any failure is. May raise.
void FinishPlacements();

// Gives the next MessageBoxA a line saying where in the configuration the failure lies,
// for hosts that show the report beyond the box (Linux: standard error and the
// notification); the Windows host leaves the box as it is. Never raises.
void SetReportDetail(const char* detail);

// Shows a modal box with no owner when owner is 0; returns once it is dismissed.
// Never raises: it is the failure report's own call.
void MessageBoxA(WindowHandle owner, const char* text, const char* title, std::uint32_t flags);

// Where MessageBoxA would show a report now; shows nothing. Only the check program
// asks. Never raises.
ReportPlaces GetReportPlaces();

// The desktop whose windows the host works on, as users call it ("Windows", "X11",
// "sway", "KDE Plasma"); on Linux, the one picked. Only the check program asks. May
// raise.
const char* GetDesktopName();

}  // namespace quindarvel::WindowSystem
