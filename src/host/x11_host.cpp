// The X11 host's one object and the seam's window functions over it. The object is
// made on the first window operation that finds a display, lives in this file for the
// rest of the process, and closes the connection at exit, after one last round trip.
#include "host/x11_host.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "base/failure.h"
#include "host/window_operations.h"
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
    for (xcb_window_t window : order) {
        if (!proc(window, context)) break;
    }
}

void Host::GetWindowRect(xcb_window_t window, WindowRect* rect) {
    placement_.ReadRect(display_, frames_, window, rect);
}

std::int32_t Host::Style(xcb_window_t window) { return WindowStyle(display_, window); }

void Host::SetWindowPos(xcb_window_t window, std::int32_t x, std::int32_t y, std::int32_t cx,
                        std::int32_t cy) {
    placement_.Place(display_, frames_, window, x, y, cx, cy);
}

void Host::ShowDialog(const char* text, const char* title) {
    x11::ShowDialog(display_, text, title);
}

}  // namespace x11

namespace WindowSystem {

using x11::Host;

void EnumWindows(EnumWindowsProc proc, void* context) {
    Host::Connect(true)->EnumWindows(proc, context);
}

std::int32_t GetWindowTextLengthA(WindowHandle window) {
    const std::string& title = Host::Connect(true)->Title(window);
    return static_cast<std::int32_t>(std::min<std::size_t>(title.size(), INT32_MAX - 1));
}

std::int32_t GetWindowTextA(WindowHandle window, char* buf, std::int32_t size) {
    if (size <= 0) return 0;
    const std::string& title = Host::Connect(true)->Title(window);
    const std::size_t copied = std::min(title.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buf, title.data(), copied);
    buf[copied] = '\0';
    return static_cast<std::int32_t>(copied);
}

void GetWindowRect(WindowHandle window, WindowRect* rect) {
    Host::Connect(true)->GetWindowRect(window, rect);
}

std::int32_t GetWindowLongA(WindowHandle window, std::int32_t index) {
    if (index != kGwlStyle) return 0;
    return Host::Connect(true)->Style(window);
}

void SetWindowPos(WindowHandle window, WindowHandle, std::int32_t x, std::int32_t y,
                  std::int32_t cx, std::int32_t cy, std::uint32_t) {
    Host::Connect(true)->SetWindowPos(window, x, y, cx, cy);
}

// Standard error always carries the report; the dialog follows where a display is.
void MessageBoxA(WindowHandle, const char* text, const char* title, std::uint32_t) {
    std::fprintf(stderr, "%s\n", text);
    std::fflush(stderr);
    if (Host* host = Host::Connect(false)) host->ShowDialog(text, title);
}

}  // namespace WindowSystem
}  // namespace quindarvel
