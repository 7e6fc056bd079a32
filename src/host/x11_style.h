// The X11 host's reading of a window's state as a Windows style word.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "host/x11_display.h"

namespace quindarvel::x11 {

// kWsVisible, kWsMinimize and kWsMaximize as they apply to the window; 0 when it is gone.
std::int32_t WindowStyle(Display& d, xcb_window_t window);

}  // namespace quindarvel::x11
