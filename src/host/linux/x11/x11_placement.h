// The X11 host's rectangles and placements, and what placing windows teaches about
// the window manager over a run: the offset at which it puts a frame for a requested
// position, whether it does EWMH move-resize requests, and whether it is too slow to
// be waited on. The frames come in as data from the enumeration (x11_frames.h).
#pragma once

#include <xcb/xcb.h>

#include <cstdint>

#include "host/linux/x11/x11_display.h"
#include "host/linux/x11/x11_frames.h"
#include "host/linux/x11/x11_manager_watch.h"
#include "host/seam_types.h"

namespace quindarvel::x11 {

// What X is asked for when a window of frame k is to have the outer rectangle (x, y,
// cx, cy): the outer corner, and the client's own size, less what was measured around
// it. X holds positions and sizes to 16 bits and refuses a size of 0.
struct Request {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
};
Request Limited(const Frame& k, std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy);

// The outer rectangle that a request leaves a window of frame k at.
WindowRect Leaves(const Frame& k, const Request& r);

class Placement {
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
    void PlaceThroughManager(Display& d, xcb_window_t client, const Frame& k, std::int32_t x,
                             std::int32_t y, std::int32_t width, std::int32_t height);

    // Where a manager put a frame, for a requested position, differs from that position
    // by an offset of its own (its border, the title bar, the client's gravity); the
    // offset of the last placement is the first guess for the next.
    std::int32_t offset_x_ = 0, offset_y_ = 0;
    // Until a placement has landed exactly, the manager is given up to five seconds to
    // do a request, so that its offset is learnt even when it is slow; after that, up
    // to a second. A manager that once took longer (openbox with a thousand windows
    // takes most of a second) is not waited on again in the run: its requests are made,
    // and it does them in its own time, with the offset learnt so far.
    bool offset_confirmed_ = false;
    bool slow_manager_ = false;
    // Whether the manager ignored an EWMH move-resize request (icewm and fluxbox do):
    // from then on the run asks it with configure requests, which every manager takes
    // but some (openbox with many windows) take far longer over.
    bool moveresize_ignored_ = false;
    ManagerWatch watch_;
};

}  // namespace quindarvel::x11
