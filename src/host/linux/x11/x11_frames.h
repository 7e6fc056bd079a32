// What the X11 desktop knows of the frame around each client, as plain data handed from
// the enumeration (which finds the frame window) to the rectangle reading (which
// measures what lies around the client) to the placement (which takes exactly that
// off again). Kept by the desktop for the run; no XCB calls here.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <unordered_map>

#include "host/linux/x11/x11_request.h"
#include "host/seam_types.h"

namespace quindarvel::x11 {

// What the last reading of a window's rectangle measured around its client.
struct FrameMeasure {
    WindowRect rect;              // the outer rectangle read: the frame users see
    std::int32_t deco_width = 0;  // the outer size less the client's own size
    std::int32_t deco_height = 0;
    // The frame window's size less the client's own: what the frame measures once the
    // manager has given the client a size (with the invisible borders some keep).
    std::int32_t frame_width = 0, frame_height = 0;
    // Where the manager announces what it draws around the client (_NET_FRAME_EXTENTS),
    // the outer rectangle is the client's own, border included, grown by that, and these
    // are its left and top parts; else the outer rectangle is the frame window's.
    bool from_extents = false;
    std::int32_t extents_left = 0, extents_top = 0;
    // The sizes its program states for the client (WM_NORMAL_HINTS).
    SizeHints hints;

    Decorations deco() const { return {deco_width, deco_height}; }
};

struct Frame {
    // The root child that holds the client (its frame, under a manager that
    // reparents), else the client itself.
    xcb_window_t outer = XCB_NONE;
    // Set by the last reading of the rectangle, for the placement that follows it: the
    // rules always read a window's rectangle right before placing it.
    std::optional<FrameMeasure> measured;
};

// By client. A client the enumeration hasn't seen framed has no entry, or one whose
// outer window is itself.
using Frames = std::unordered_map<xcb_window_t, Frame>;

}  // namespace quindarvel::x11
