// The placements a listed desktop (listed_desktop.h) holds until the end of the run:
// each window's last one, in the order first asked for, and the outer rectangle each
// window stands for meanwhile, which the desktop worked out when the placement was
// asked for; and where a window goes that was granted another size than asked. Plain
// data and arithmetic; no desktop here.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "host/linux/desktop_types.h"
#include "host/seam_types.h"

namespace quindarvel {

struct HeldPlacement {
    WindowHandle window = 0;
    Placement placement;  // as the rules asked for it
    WindowRect leaves;    // the rectangle the placement will leave the window at
};

class HeldPlacements {
public:
    // Holds p, in place of any placement held for the same window.
    void Hold(const HeldPlacement& p) {
        for (HeldPlacement& held : held_) {
            if (held.window == p.window) {
                held = p;
                return;
            }
        }
        held_.push_back(p);
    }

    // The outer rectangle the window stands for until its placement is made.
    std::optional<WindowRect> Rect(WindowHandle window) const {
        for (const HeldPlacement& p : held_) {
            if (p.window == window) return p.leaves;
        }
        return std::nullopt;
    }

    // Everything held, in order; nothing is held afterwards.
    std::vector<HeldPlacement> Release() { return std::exchange(held_, {}); }

private:
    std::vector<HeldPlacement> held_;
};

// The placement that centres the size a window was granted (granted, its rectangle
// once the desktop made p) where the rules put the centre of the rectangle p asked for
// (its size below 0 taken as 0, as Windows takes it), split as the rules split a
// growth: each edge pair moves by half the difference, halved toward zero, so an odd
// pixel goes to the right or bottom when the window got larger and comes off there
// when it got smaller. nullopt when the window got the size its desktop asked for
// (p.leaves's), which is then left where it is, or for a granted size that is no size
// at all. Edges past the 32-bit range stop at its ends.
inline std::optional<HeldPlacement> CentredOnGranted(const HeldPlacement& p,
                                                     const WindowRect& granted) {
    const auto width = [](const WindowRect& r) { return std::int64_t{r.right} - r.left; };
    const auto height = [](const WindowRect& r) { return std::int64_t{r.bottom} - r.top; };
    const std::int64_t gw = width(granted), gh = height(granted);
    if (gw == width(p.leaves) && gh == height(p.leaves)) return std::nullopt;
    if (gw <= 0 || gh <= 0) return std::nullopt;
    const Placement& asked = p.placement;
    const std::int64_t asked_w = std::max<std::int64_t>(asked.cx, 0);
    const std::int64_t asked_h = std::max<std::int64_t>(asked.cy, 0);
    const Placement centred{Clamped(asked.x - (gw - asked_w) / 2),
                            Clamped(asked.y - (gh - asked_h) / 2), Clamped(gw), Clamped(gh)};
    return HeldPlacement{p.window, centred, RectOf(centred)};
}

}  // namespace quindarvel
