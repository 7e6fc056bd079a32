// What the X11 desktop asks X for when a window is to have an outer rectangle: the
// client's size less what its frame adds, held to X's 16 bits, and to the sizes its
// program states in WM_NORMAL_HINTS (a minimum, a maximum, steps over a base size, as a
// terminal's cells), which a window manager honours as ICCCM asks. The desktop asks for
// that size itself, centred where the rules put the window, so a placement and its
// prediction agree whether or not a manager honours the hints. Pure: numbers and the
// property's values in, requests out; the requests themselves are x11_placement's.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/linux/desktop_types.h"

namespace quindarvel::x11 {

// What X holds a position to: 16 bits; sizes as every Linux desktop holds them.
inline constexpr PlacementBounds kXBounds{-32768, 32767, kMostSize};

// A position worked out in 64 bits, held to what X holds.
constexpr std::int32_t XPosition(std::int64_t value) {
    return Clamped(value, kXBounds.least_position, kXBounds.most_position);
}

// The sizes a program states for its window (ICCCM's WM_SIZE_HINTS), each 0 where it
// states none.
struct SizeHints {
    std::int32_t min_width = 0, min_height = 0;
    std::int32_t max_width = 0, max_height = 0;
    std::int32_t base_width = 0, base_height = 0;
    std::int32_t width_inc = 0, height_inc = 0;
    // Whether they hold the window to sizes of their own.
    bool Bound() const {
        return min_width > 1 || min_height > 1 || max_width > 0 || max_height > 0 ||
               width_inc > 1 || height_inc > 1;
    }
    friend bool operator==(const SizeHints&, const SizeHints&) = default;
};

// The hints in a WM_NORMAL_HINTS value of `count` 32-bit items (18 in ICCCM's form, 15
// in the older one without a base size); a field its flags don't set is 0, and a value
// beyond 16 bits is held to them, as X holds every size.
SizeHints ReadSizeHints(const std::uint32_t* values, std::size_t count);

struct ClientSize {
    std::int32_t width = 0, height = 0;
    friend bool operator==(const ClientSize&, const ClientSize&) = default;
};

// The client size that a manager honouring the hints grants for the size asked (each
// at least 1): at least the minimum and at most the maximum, and the base size plus a
// whole number of steps, the part of a step left over dropped (as managers do), though
// never below the minimum. Where no base is stated the minimum stands for it, and the
// other way round.
ClientSize GrantedClientSize(const SizeHints& hints, ClientSize asked);

// What is asked of X for one placement: the outer corner, and the client's own size.
struct XRequest {
    std::int32_t left = 0, top = 0, width = 0, height = 0;
    friend bool operator==(const XRequest&, const XRequest&) = default;
};

// What a window's frame adds to its client's size.
struct Decorations {
    std::int32_t width = 0, height = 0;
};

// The request that gives a window with these decorations and hints the outer rectangle
// the placement asks for: the client's size less the decorations, at least a pixel, at most
// 32767 and as the hints grant it; where they grant another size than that, the
// rectangle of that size centred where the rules put the one asked for (each edge pair
// moved by half the difference, halved toward zero, as a growth is split). Positions
// are held to X's 16 bits.
XRequest RequestFor(const Decorations& deco, const SizeHints& hints, const Placement& placement);

// The outer rectangle that a request leaves a window with these decorations at.
WindowRect OuterAfter(const Decorations& deco, const XRequest& request);

}  // namespace quindarvel::x11
