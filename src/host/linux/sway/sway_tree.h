// What sway's layout tree says of its windows, read from the JSON of a GET_TREE reply,
// and the command that places one: pure functions over text and plain records, no
// socket here (sway_desktop.cpp holds that).
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "host/linux/desktop_types.h"

namespace quindarvel::sway {

// The windows top of the stacking first: workspace by workspace in the tree's order,
// each one's floating windows from the top down (sway lists them bottom first), then
// its tiled windows, which lie below every floating one. The scratchpad's hidden
// windows are left out. Nothing for a reply that is not such a tree. A window is
// visible on a workspace that is shown now, even where a full-screen window or another
// tab covers it (covered is not hidden), and tiled unless it floats.
std::vector<DesktopWindow> WindowsTopDown(std::string_view tree_json);

// The RUN_COMMAND text that gives the container the placement names (sent within a
// listed desktop's bounds: sway reads a size of 0 as "leave this one as it is"): the
// size first, since a resize re-centres a floating window, then the position.
std::string PlaceCommand(const IdPlacement& sent);

}  // namespace quindarvel::sway
