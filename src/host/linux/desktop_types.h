// The plain types every Linux desktop shares: a window as a desktop reports it, a
// placement as a desktop is sent it, and the bounds a desktop holds a placement to. The
// one clamp and the one size bound of the Linux desktops live here. No desktop here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <string>

#include "host/seam_types.h"

namespace quindarvel {

// A number worked out in 64 bits, held to [low, high] (the 32-bit range unless said).
constexpr std::int32_t Clamped(std::int64_t value, std::int32_t low = INT32_MIN,
                               std::int32_t high = INT32_MAX) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, low, high));
}

// The largest width or height a placement asks for on a Linux desktop: X11 holds sizes
// to 16 bits, and an Xwayland window is an X11 window under any compositor.
inline constexpr std::int32_t kMostSize = 32767;

// What a desktop takes a placement within: positions from least to most, sizes from a
// pixel (no desktop takes a window of no size) to most_size.
struct PlacementBounds {
    std::int32_t least_position = INT32_MIN;
    std::int32_t most_position = INT32_MAX;
    std::int32_t most_size = kMostSize;
};

// The placement as a desktop with these bounds is sent it: each number held to them.
constexpr Placement Bounded(const Placement& p, const PlacementBounds& bounds = {}) {
    return {std::clamp(p.x, bounds.least_position, bounds.most_position),
            std::clamp(p.y, bounds.least_position, bounds.most_position),
            std::clamp(p.cx, 1, bounds.most_size), std::clamp(p.cy, 1, bounds.most_size)};
}

// The outer rectangle a placement leaves a window at on a desktop that takes it as
// sent: its far edges in 32 bits.
constexpr WindowRect RectOf(const Placement& p) {
    return {p.x, p.y, Clamped(std::int64_t{p.x} + p.cx), Clamped(std::int64_t{p.y} + p.cy)};
}

// A window as a desktop reports it (a compositor's tree, a script's report, an
// extension's answer).
struct DesktopWindow {
    std::string id;       // the desktop's own name for it, kept for the run
    std::string title;    // the bytes the desktop sent
    WindowRect outer;     // the frame users see
    std::uint32_t style;  // kWsVisible, kWsMinimize and kWsMaximize as they apply
    WindowStates states;  // a tiled window is the layout's, and is not placed
};

// A placement as a desktop is sent it, for the window it names by its own id.
struct IdPlacement {
    std::string id;
    Placement placement;
};

}  // namespace quindarvel
