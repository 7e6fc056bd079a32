// The placements a desktop host holds until the end of the run (sway's and KWin's):
// each window's last one, in the order first asked for, and the outer rectangle each
// window stands for meanwhile, which the host worked out when the placement was asked
// for. Plain data; no desktop here.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "host/seam_types.h"

namespace quindarvel {

struct HeldPlacement {
    WindowHandle window = 0;
    std::int32_t x = 0, y = 0, cx = 0, cy = 0;
    WindowRect leaves;  // the rectangle the placement will leave the window at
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

}  // namespace quindarvel
