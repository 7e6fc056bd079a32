// The ranges every Linux desktop holds a rectangle to: an edge worked out in 64 bits,
// held to the 32-bit range a rectangle's edges have (for whatever a desktop reports or
// a sum reaches), and a window's size, held to what every desktop can hold. The one
// clamp and the one size bound the Linux desktops share.
#pragma once

#include <algorithm>
#include <cstdint>

#include "host/seam_types.h"

namespace quindarvel {

constexpr std::int32_t HeldToInt32(std::int64_t value) {
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(value, INT32_MIN, INT32_MAX));
}

// The largest width or height a placement asks for on a Linux desktop: X11 holds sizes
// to 16 bits, and an Xwayland window is an X11 window under any compositor.
inline constexpr std::int32_t kMostSize = 32767;

// A width or height as a Linux desktop is asked for it: at least a pixel (no desktop
// takes a window of no size), at most kMostSize.
constexpr std::int32_t HeldSize(std::int32_t size) { return std::clamp(size, 1, kMostSize); }

// The outer rectangle that a placement at (x, y), cx by cy, leaves a window at on a
// desktop that takes it as asked: its size held (HeldSize), its edges in 32 bits.
constexpr WindowRect HeldPlacementRect(std::int32_t x, std::int32_t y, std::int32_t cx,
                                       std::int32_t cy) {
    return {x, y, HeldToInt32(std::int64_t{x} + HeldSize(cx)),
            HeldToInt32(std::int64_t{y} + HeldSize(cy))};
}

}  // namespace quindarvel
