// X11: everything the desktop holds for a run in one object, built when the table picks
// X11 (on a window operation's first need of the desktop, never before, so a run
// without a configuration file touches no display) and let go by the desktop's owner.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/linux/desktop.h"
#include "host/linux/x11/x11_display.h"
#include "host/linux/x11/x11_frames.h"
#include "host/linux/x11/x11_placement.h"
#include "host/linux/x11/x11_windows.h"
#include "host/seam_types.h"

namespace quindarvel::x11 {

class X11Desktop final : public Desktop {
public:
    // The display DISPLAY names, connected; nullptr, with *problem saying why,
    // when it can't be reached.
    static std::unique_ptr<X11Desktop> Connect(std::string* problem);

    ~X11Desktop() override;

    void EnumWindows(EnumWindowsProc proc, void* context) override;
    const std::string& Title(WindowHandle window) override {
        return window_stack_.Title(display_, window);
    }
    void GetWindowRect(WindowHandle window, WindowRect* rect) override;
    std::int32_t Style(WindowHandle window) override;
    WindowStates States(WindowHandle window) override;
    // A tiled window is the layout's: it stays where it stands, and isn't placed.
    WindowRect RectAfterPlacement(WindowHandle window, const Placement& placement) override;
    void SetWindowPos(WindowHandle window, const Placement& placement) override;
    // The error box, drawn by quindarvel itself.
    void ShowDialog(const char* text, const char* title);

private:
    X11Desktop() = default;

    Display display_;
    Frames frames_;  // found by the enumeration, measured by GetWindowRect, used to place
    WindowStack window_stack_;
    FramePlacement frame_placement_;
};

}  // namespace quindarvel::x11
