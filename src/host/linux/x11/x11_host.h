// The X11 host: everything it holds for a run in one object, built when the table
// picks X11 (on a window operation's first need of the desktop, never before, so a run
// without a configuration file touches no display) and let go by the desktop's owner.
#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <memory>
#include <string>

#include "host/linux/desktop_host.h"
#include "host/linux/x11/x11_display.h"
#include "host/linux/x11/x11_frames.h"
#include "host/linux/x11/x11_placement.h"
#include "host/linux/x11/x11_windows.h"
#include "host/seam_types.h"

namespace quindarvel::x11 {

class Host final : public DesktopHost {
public:
    // A host connected to the display DISPLAY names; nullptr, with *problem saying why,
    // when it can't be reached.
    static std::unique_ptr<Host> Connect(std::string* problem);

    ~Host() override;

    void EnumWindows(EnumWindowsProc proc, void* context) override;
    const std::string& Title(WindowHandle window) override {
        return window_stack_.Title(display_, window);
    }
    void GetWindowRect(WindowHandle window, WindowRect* rect) override;
    std::int32_t Style(WindowHandle window) override;
    WindowStates States(WindowHandle window) override;
    // A tiled window is the layout's: it stays where it stands, and isn't placed.
    WindowRect RectAfterPlacement(WindowHandle window, std::int32_t x, std::int32_t y,
                                  std::int32_t cx, std::int32_t cy) override;
    void SetWindowPos(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t cx,
                      std::int32_t cy) override;
    // The error box, drawn by the host itself.
    void ShowDialog(const char* text, const char* title);

private:
    Host() = default;

    Display display_;
    Frames frames_;  // found by the enumeration, measured by GetWindowRect, used to place
    WindowStack window_stack_;
    FramePlacement frame_placement_;
};

}  // namespace quindarvel::x11
