// Watching a window manager do a placement request for one client, from a second
// connection of the run's own, so that the events of the desktop's connection are left
// to their readers. Knows nothing of what was asked for beyond the sizes handed in.
#pragma once

#include <xcb/xcb.h>

#include <chrono>
#include <cstdint>

namespace quindarvel::x11 {

class ManagerWatch {
public:
    ManagerWatch() = default;
    ~ManagerWatch();
    ManagerWatch(const ManagerWatch&) = delete;
    ManagerWatch& operator=(const ManagerWatch&) = delete;

    // Starts watching the client and its frame (the root child that holds it, or the
    // client itself); what was seen before doesn't count.
    void Watch(xcb_window_t client, xcb_window_t frame);

    enum class Outcome { kDone, kResized, kGone, kTimedOut };

    // Whether the manager answered (it then sends the client a ConfigureNotify, real or
    // synthetic, or, for a mere move, at least moves the frame) and the frame took the
    // outer size asked for (a manager may size the client before it moves the frame)
    // within the time given; or answered with a size of its own (a terminal's character
    // cells, a minimum size, a tiling layout) and the frame fits that, or for a while
    // did nothing more; or the client or its frame was unmapped or destroyed first.
    // frame_width and frame_height are what the frame measures beyond the client.
    Outcome Wait(std::int32_t outer_width, std::int32_t outer_height, std::int32_t frame_width,
                 std::int32_t frame_height, std::chrono::milliseconds patience);

private:
    void Select(xcb_window_t window, std::uint32_t mask);
    bool Gone(const xcb_generic_event_t* event) const;
    bool Sized(xcb_window_t window, std::int32_t width, std::int32_t height, bool with_border);

    xcb_connection_t* connection_ = nullptr;  // opened on the first watch
    xcb_window_t client_ = XCB_NONE;
    xcb_window_t frame_ = XCB_NONE;
    bool gone_ = false;
};

}  // namespace quindarvel::x11
