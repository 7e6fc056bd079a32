// The X11 host's object: its connection made when the desktop is picked, and closed,
// after one last round trip, when the run's owner of the desktop ends it.
#include "host/linux/x11/x11_host.h"

#include <cstdlib>
#include <vector>

#include "base/failure.h"
#include "host/linux/x11/x11_dialog.h"
#include "host/linux/x11/x11_style.h"

namespace quindarvel {
namespace x11 {

std::unique_ptr<Host> Host::Connect(std::string* problem) {
    std::unique_ptr<Host> host(new Host());
    if (!Open(host->display_, problem)) return nullptr;
    return host;
}

Host::~Host() { Close(display_); }

void Host::EnumWindows(EnumWindowsProc proc, void* context) {
    // A copy: the callback may ask for titles, which may read the stack again.
    const std::vector<xcb_window_t> order = window_stack_.Stack(display_, frames_);
    for (WindowHandle window : order) {
        if (!proc(window, context)) break;
    }
}

void Host::GetWindowRect(WindowHandle window, WindowRect* rect) {
    frame_placement_.ReadRect(display_, frames_, window, rect);
}

std::int32_t Host::Style(WindowHandle window) { return ReadWindowState(display_, window).style; }

WindowStates Host::States(WindowHandle window) { return ReadWindowState(display_, window).states; }

WindowRect Host::RectAfterPlacement(WindowHandle window, std::int32_t x, std::int32_t y,
                                    std::int32_t cx, std::int32_t cy) {
    if (display_.tiling && States(window).tiled) {
        WindowRect standing{};
        GetWindowRect(window, &standing);
        return standing;
    }
    return frame_placement_.Predict(frames_, window, x, y, cx, cy);
}

void Host::SetWindowPos(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t cx,
                        std::int32_t cy) {
    if (display_.tiling && States(window).tiled) return;
    frame_placement_.Place(display_, frames_, window, x, y, cx, cy);
}

void Host::ShowDialog(const char* text, const char* title) {
    x11::ShowDialog(display_, text, title);
}

}  // namespace x11
}  // namespace quindarvel
