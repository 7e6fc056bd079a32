// The window half of the seam for the configuration reader's benchmark: a desktop
// with no windows, so that the reader is measured alone over real files.
#include "host/window_system.h"

namespace quindarvel::WindowSystem {

void EnumWindows(EnumWindowsProc, void*) {}
std::int32_t GetWindowTextLengthA(WindowHandle) { return 0; }
std::int32_t GetWindowTextA(WindowHandle, char* buf, std::int32_t size) {
    if (size > 0) buf[0] = '\0';
    return 0;
}
void GetWindowRect(WindowHandle, WindowRect*) {}
std::int32_t GetWindowLongA(WindowHandle, std::int32_t) { return 0; }
WindowRect RectAfterPlacement(WindowHandle, const Placement& placement) {
    return PlacedRect(placement);
}
void SetWindowPos(WindowHandle, WindowHandle, std::int32_t, std::int32_t, std::int32_t,
                  std::int32_t, std::uint32_t) {}
WindowStates GetWindowStates(WindowHandle) { return {}; }

void FinishPlacements() {}

void SetReportDetail(const char*) {}

void MessageBoxA(WindowHandle, const char*, const char*, std::uint32_t) {}

ReportPlaces GetReportPlaces() { return {}; }

const char* GetDesktopName() { return "a desktop without windows"; }

}  // namespace quindarvel::WindowSystem
