// The X11 host: everything it holds for a run in one object, built when a window
// operation first needs the display (never before, so a run without a configuration
// file touches no display) and taken down at exit. The seam's window functions
// (window_operations.h) are this object's methods; x11_host.cpp forwards them.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/seam_types.h"
#include "host/x11_display.h"
#include "host/x11_frames.h"
#include "host/x11_placement.h"
#include "host/x11_windows.h"

namespace quindarvel::x11 {

class Host {
public:
    // The host of this run, connected; when the display can't be reached, nullptr, or,
    // when required, a Failure of kind EInOutError that says why.
    static Host* Connect(bool required);

    ~Host();
    Host(const Host&) = delete;
    Host& operator=(const Host&) = delete;

    void EnumWindows(EnumWindowsProc proc, void* context);
    const std::string& Title(xcb_window_t window) { return desktop_.Title(display_, window); }
    void GetWindowRect(xcb_window_t window, WindowRect* rect);
    std::int32_t Style(xcb_window_t window);
    void SetWindowPos(xcb_window_t window, std::int32_t x, std::int32_t y, std::int32_t cx,
                      std::int32_t cy);
    void ShowDialog(const char* text, const char* title);

private:
    Host() = default;

    Display display_;
    Frames frames_;  // found by the enumeration, measured by GetWindowRect, used to place
    Desktop desktop_;
    Placement placement_;
};

}  // namespace quindarvel::x11
