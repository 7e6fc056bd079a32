// What sway's layout tree says of its windows, read from the JSON of a GET_TREE reply,
// and the command that places one: pure functions over text and plain records, no
// socket here (sway_host.cpp holds that).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/seam_types.h"

namespace quindarvel::sway {

struct Window {
    std::uint32_t id = 0;   // the container's id, which commands name it by
    std::string title;      // the bytes the client set, UTF-8 or not; empty when it has none
    WindowRect outer;       // the frame users see: the container with its title bar
    bool floating = false;  // only a floating window can be placed
    // On a workspace that is shown now, even where a full-screen window or another tab
    // covers it: covered is not hidden.
    bool visible = false;
    bool fullscreen = false;
};

// The windows top of the stacking first: workspace by workspace in the tree's order,
// each one's floating windows from the top down (sway lists them bottom first), then
// its tiled windows, which lie below every floating one. The scratchpad's hidden
// windows are left out. Nothing for a reply that is not such a tree.
std::vector<Window> WindowsTopDown(std::string_view tree_json);

// The RUN_COMMAND text that gives container `id` the outer rectangle (x, y, cx, cy):
// the size first, since a resize re-centres a floating window, then the position. A
// size below 1 asks for 1.
std::string PlaceCommand(std::uint32_t id, std::int32_t x, std::int32_t y, std::int32_t cx,
                         std::int32_t cy);

// The outer rectangle PlaceCommand asks sway for: sizes held as every Linux desktop
// holds them (HeldPlacementRect).
WindowRect PlacedOuter(std::int32_t x, std::int32_t y, std::int32_t cx, std::int32_t cy);

}  // namespace quindarvel::sway
