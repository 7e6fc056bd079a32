// What the X11 suite's test files share: the windows its fixture makes, the fixture
// itself (which waits for a window manager to act on a run's requests), runs of the X11
// build with the error dialog answered, and the window manager in use.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "e2e/desktop_suite.h"

namespace x11 {

using e2e::Rect;
using e2e::Snapshot;

struct XWin {
    std::string title;
    int x, y, w, h;
    bool static_gravity = false;
    bool cells = false;    // sized in cells of 7 x 13 over a base of 4 x 4, as a terminal
    bool minimum = false;  // held by its program to at least 300 x 200
};

// The X11 fixture holding a set of windows for as long as it lives. A window manager
// acts on a request after quindarvel has gone, so Await waits a while for the expected
// rectangles.
class XFixture : public e2e::DesktopFixture {
public:
    explicit XFixture(const std::vector<XWin>& windows);
    Snapshot Await(const std::vector<Rect>& expected) override;
};

// Runs a copy of quindarvel from a folder holding `config` (none when nullopt); the
// fixture answers the dialog when one is due.
e2e::Outcome RunX11Build(XFixture* fixture, const std::optional<std::string>& config, bool dialog,
                         bool with_display = true);

// The window manager in use ("none" for none), from QV_WM.
std::string WindowManager();

// Under a tiling manager (i3 in the matrix) the manager sizes every window itself, so
// the cases of exact rectangles don't apply there.
bool Tiling();
constexpr const char* kTiled = "a tiling manager sizes every window itself";

}  // namespace x11
