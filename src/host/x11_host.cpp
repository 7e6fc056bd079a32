// The X11 host's one object: made on the first window operation that finds a display,
// it lives in this file for the rest of the process and closes the connection at exit,
// after one last round trip.
#include "host/x11_host.h"

#include <cstdlib>
#include <vector>

#include "base/failure.h"
#include "host/x11_dialog.h"
#include "host/x11_style.h"

namespace quindarvel {
namespace x11 {
namespace {

std::unique_ptr<Host> the_host;

void TakeDown() { the_host.reset(); }

}  // namespace

Host* Host::Connect(bool required) {
    static bool tried = false;
    static std::string problem;
    if (!tried) {
        tried = true;
        std::unique_ptr<Host> host(new Host());
        if (Open(host->display_, &problem)) {
            the_host = std::move(host);
            std::atexit(TakeDown);
        }
    }
    if (the_host == nullptr && required) RaiseFailure(FailureKind::EInOutError, problem);
    return the_host.get();
}

Host::~Host() { Close(display_); }

void Host::EnumWindows(EnumWindowsProc proc, void* context) {
    // A copy: the callback may ask for titles, which may read the stack again.
    const std::vector<xcb_window_t> order = desktop_.Stack(display_, frames_);
    for (WindowHandle window : order) {
        if (!proc(window, context)) break;
    }
}

void Host::GetWindowRect(WindowHandle window, WindowRect* rect) {
    placement_.ReadRect(display_, frames_, window, rect);
}

std::int32_t Host::Style(WindowHandle window) { return ReadWindowState(display_, window).style; }

WindowStates Host::States(WindowHandle window) { return ReadWindowState(display_, window).states; }

void Host::SetWindowPos(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t cx,
                        std::int32_t cy) {
    placement_.Place(display_, frames_, window, x, y, cx, cy);
}

void Host::ShowDialog(const char* text, const char* title) {
    x11::ShowDialog(display_, text, title);
}

}  // namespace x11
}  // namespace quindarvel
