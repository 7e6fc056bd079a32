// The X11 desktop's rectangles and placements: the XCB requests that read a window's
// outer rectangle and place it, directly or through the window manager. What placing
// teaches about the manager, and what is decided from it, is the manager learning's
// (x11_manager_learning.h); the frames come in as data from the enumeration
// (x11_frames.h).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <unordered_map>

#include "host/linux/x11/x11_display.h"
#include "host/linux/x11/x11_frames.h"
#include "host/linux/x11/x11_manager_learning.h"
#include "host/linux/x11/x11_manager_watch.h"
#include "host/linux/x11/x11_request.h"
#include "host/seam_types.h"

namespace quindarvel::x11 {

class FramePlacement {
public:
    // Fills *rect with the window's outer rectangle and records in its frame what lies
    // around the client and the sizes its program states; leaves *rect untouched for a
    // window that is gone. A window placed earlier in the run stands for the rectangle
    // that placement asked for, whatever the manager has done of it yet: a manager
    // that is slow, or stopped, does the requests in order, and each entry on a window
    // starts from where the one before put it, as on every other desktop.
    void ReadRect(Display& d, Frames& frames, xcb_window_t window, WindowRect* rect);

    // The outer rectangle that Place with these arguments leaves the window at: X's
    // limits and the sizes its program states applied (RequestFor).
    WindowRect Predict(const Frames& frames, xcb_window_t window, const Placement& placement) const;

    // Gives the window the outer rectangle Predict says, taking off what the last
    // reading of its rectangle measured around the client.
    void Place(Display& d, const Frames& frames, xcb_window_t window, const Placement& placement);

private:
    void PlaceThroughManager(Display& d, xcb_window_t client, const Frame& frame,
                             const XRequest& request);

    ManagerLearning learning_;
    ManagerWatch watch_;
    // What each window placed in the run was asked to become, by client.
    std::unordered_map<xcb_window_t, WindowRect> asked_;
};

}  // namespace quindarvel::x11
