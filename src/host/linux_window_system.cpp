// The window half of the seam on Linux: the desktop is picked on the first window
// operation (so a run without a configuration file touches none) and kept for the
// run. sway when SWAYSOCK names a socket that answers; KDE Plasma's KWin when a
// Wayland session's bus has org.kde.KWin; else the X display (an X11 session, or the
// Xwayland windows of another compositor). The error box goes to standard error, then
// to the session's notification service where it has one, then to the X display where
// one is reachable, whichever desktop was picked.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "base/failure.h"
#include "host/kwin_host.h"
#include "host/notification.h"
#include "host/session_env.h"
#include "host/sway_host.h"
#include "host/window_operations.h"
#include "host/x11_host.h"

namespace quindarvel {
namespace {

bool Set(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

// Why a Wayland session without KWin gives the run nothing to work on. Under sway the
// cause is its socket's variable, not the desktop.
std::string NoDesktop() {
    constexpr const char* no_x = ", and there is no X display to work on";
    if (Set("SWAYSOCK")) {
        return "SWAYSOCK names no socket that sway listens on (" +
               std::string(std::getenv("SWAYSOCK")) + ")" + no_x;
    }
    if (SessionOf("sway")) {
        return std::string(
                   "This is a sway session, but SWAYSOCK, which names sway's socket, is "
                   "not set") +
               no_x;
    }
    return std::string(
               "This Wayland desktop lets no program place another's windows (sway "
               "and KDE Plasma do)") +
           no_x;
}

DesktopHost* Pick() {
    if (Set("SWAYSOCK")) {
        if (DesktopHost* sway = sway::Host::Connect()) return sway;
    }
    if (Set("WAYLAND_DISPLAY")) {
        if (DesktopHost* kwin = kwin::Host::Connect()) return kwin;
        if (!Set("DISPLAY")) RaiseFailure(FailureKind::EInOutError, NoDesktop());
    }
    return x11::Host::Connect(true);
}

DesktopHost* picked = nullptr;
// The line the next report adds after its text: where in the configuration it lies.
std::string report_detail;

// The placements a host held; false, with the failure's message, when the desktop
// stopped answering first.
bool FinishDesktop(std::string* problem) {
    if (picked == nullptr) return true;
    // Whatever is thrown: the process is ending, and nothing may end it by a signal.
    try {
        picked->Finish();
        return true;
    } catch (...) {
        *problem = CurrentFailure().message;
        return false;
    }
}

// At the end of the run, after its report: a desktop that stopped answering before the
// held placements were made still ends the run with status 1.
void FinishAtExit() {
    std::string problem;
    if (!FinishDesktop(&problem)) {
        std::fprintf(stderr, "%s.\n", problem.c_str());
        std::fflush(stderr);
        std::_Exit(1);
    }
}

DesktopHost& Desktop() {
    if (picked == nullptr) {
        picked = Pick();
        // Registered after the host's own ending, so it runs before it.
        std::atexit(FinishAtExit);
    }
    return *picked;
}

}  // namespace

namespace WindowSystem {

void EnumWindows(EnumWindowsProc proc, void* context) { Desktop().EnumWindows(proc, context); }

std::int32_t GetWindowTextLengthA(WindowHandle window) {
    const std::string& title = Desktop().Title(window);
    return static_cast<std::int32_t>(std::min<std::size_t>(title.size(), INT32_MAX - 1));
}

std::int32_t GetWindowTextA(WindowHandle window, char* buf, std::int32_t size) {
    if (size <= 0) return 0;
    const std::string& title = Desktop().Title(window);
    const std::size_t copied = std::min(title.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buf, title.data(), copied);
    buf[copied] = '\0';
    return static_cast<std::int32_t>(copied);
}

void GetWindowRect(WindowHandle window, WindowRect* rect) { Desktop().GetWindowRect(window, rect); }

WindowStates GetWindowStates(WindowHandle window) { return Desktop().States(window); }

std::int32_t GetWindowLongA(WindowHandle window, std::int32_t index) {
    if (index != kGwlStyle) return 0;
    return Desktop().Style(window);
}

WindowRect RectAfterPlacement(WindowHandle window, std::int32_t x, std::int32_t y, std::int32_t cx,
                              std::int32_t cy) {
    return Desktop().RectAfterPlacement(window, x, y, cx, cy);
}

void SetWindowPos(WindowHandle window, WindowHandle, std::int32_t x, std::int32_t y,
                  std::int32_t cx, std::int32_t cy, std::uint32_t) {
    Desktop().SetWindowPos(window, x, y, cx, cy);
}

void MessageBoxA(WindowHandle, const char* text, const char* title, std::uint32_t) {
    // What the entries before the failure did is seen while the box waits; a desktop
    // that stopped answering meanwhile adds nothing to this report.
    std::string problem;
    FinishDesktop(&problem);
    std::fprintf(stderr, "%s\n", text);
    if (!report_detail.empty()) std::fprintf(stderr, "%s\n", report_detail.c_str());
    std::fflush(stderr);
    // Before the dialog, which waits for the user: a run bound to a key on a Wayland
    // desktop often has no terminal and no X display, and this is all it shows.
    try {
        notification::Show(title, report_detail.empty() ? std::string(text)
                                                        : std::string(text) + "\n" + report_detail);
    } catch (...) {  // no memory left for the body
    }
    if (x11::Host* x = x11::Host::Connect(false)) x->ShowDialog(text, title);
}

void SetReportDetail(const char* detail) {
    try {
        report_detail = detail;
    } catch (...) {
        report_detail.clear();
    }
}

ReportPlaces GetReportPlaces() {
    return {false, true, notification::Reachable(), x11::Host::Connect(false) != nullptr};
}

}  // namespace WindowSystem
}  // namespace quindarvel
