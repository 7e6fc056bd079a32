// The X11 host's rectangles and placements: the XCB requests that read a window's
// outer rectangle and place it, directly or through the window manager. What placing
// teaches about the manager, and what is decided from it, is the manager learning's
// (x11_manager_learning.h); the frames come in as data from the enumeration
// (x11_frames.h).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "host/linux/x11/x11_display.h"
#include "host/linux/x11/x11_frames.h"
#include "host/linux/x11/x11_manager_learning.h"
#include "host/linux/x11/x11_manager_watch.h"
#include "host/seam_types.h"

namespace quindarvel::x11 {

// What X is asked for when a window measured so is to have the outer rectangle (x, y,
// cx, cy): the outer corner, and the client's own size, less what was measured around
// it. X holds positions and sizes to 16 bits and refuses a size of 0.
struct XRequest {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
};
XRequest RequestFor(const FrameMeasure& measure, std::int32_t x, std::int32_t y, std::int32_t cx,
                    std::int32_t cy);

// The outer rectangle that a request leaves a window measured so at.
WindowRect OuterAfter(const FrameMeasure& measure, const XRequest& request);

class FramePlacement {
public:
    // Fills *rect with the window's outer rectangle and records in its frame what lies
    // around the client; leaves *rect untouched for a window that is gone.
    void ReadRect(Display& d, Frames& frames, xcb_window_t window, WindowRect* rect);

    // The outer rectangle that Place with these arguments leaves the window at, as X's
    // limits have it; what the manager then makes of it is the manager's.
    WindowRect Predict(const Frames& frames, xcb_window_t window, std::int32_t x, std::int32_t y,
                       std::int32_t cx, std::int32_t cy) const;

    // Gives the window the outer rectangle (x, y, cx, cy), taking off what the last
    // reading of its rectangle measured around the client.
    void Place(Display& d, const Frames& frames, xcb_window_t window, std::int32_t x,
               std::int32_t y, std::int32_t cx, std::int32_t cy);

private:
    void PlaceThroughManager(Display& d, xcb_window_t client, const Frame& frame,
                             const XRequest& request);

    ManagerLearning learning_;
    ManagerWatch watch_;
};

}  // namespace quindarvel::x11
