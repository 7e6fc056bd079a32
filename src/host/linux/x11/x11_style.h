// The X11 desktop's reading of a window's state: as a Windows style word, and what the
// style has no bit for.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "host/linux/x11/x11_display.h"
#include "host/seam_types.h"

namespace quindarvel::x11 {

struct WindowState {
    std::int32_t style = 0;  // kWsVisible, kWsMinimize and kWsMaximize; 0 when gone
    WindowStates states;     // full screen as the EWMH state says; X11 tiles nothing
};

WindowState ReadWindowState(Display& d, xcb_window_t window);

}  // namespace quindarvel::x11
