// The window half of the seam on Linux: the desktop is picked from the table
// (desktop_table.h) on the first window operation (so a run without a configuration
// file touches none) and held for the run by one owner, which lets it go once, at exit.
// Each row decides from its own environment whether its desktop is there, in the
// table's order; QUINDARVEL_DESKTOP names one row to take instead. The held placements
// are made at the end of the run, or before its report, so that a desktop failing then
// is reported as any failure is. The error box goes to standard error, then to the
// session's notification service where it has one, then to the first row that can show
// it.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "base/failure.h"
#include "base/plain_text.h"
#include "host/linux/desktop_table.h"
#include "host/linux/services/notification.h"
#include "host/linux/services/session_env.h"
#include "host/window_operations.h"

namespace quindarvel {
namespace {

// Why no row found its desktop: in a Wayland session, what a compositor's row says of
// its absence, or else which compositors quindarvel works with, and that no X display
// stands beside it; elsewhere, what the X11 row says.
std::string NoDesktop() {
    const bool wayland_session = SessionValue("WAYLAND_DISPLAY") != nullptr;
    std::vector<std::string_view> compositors;
    std::string why;
    for (const DesktopRow* row : kDesktops) {
        const std::string absent = row->absent();
        if (!row->wayland) {
            if (!wayland_session && !absent.empty()) return absent;
            continue;
        }
        compositors.emplace_back(row->title);
        if (why.empty()) why = absent;
    }
    if (why.empty()) {
        why = "This Wayland desktop lets no program place another's windows (" +
              SpokenList(compositors) + " do)";
    }
    return why + ", and there is no X display to work on";
}

// The row whose desktop was picked.
const DesktopRow* picked_row = nullptr;

std::unique_ptr<Desktop> Pick() {
    if (const char* forced = SessionValue("QUINDARVEL_DESKTOP")) {
        std::string names;
        for (const DesktopRow* row : kDesktops) {
            names += names.empty() ? "" : ", ";
            names += row->name;
            if (std::strcmp(row->name, forced) != 0) continue;
            if (std::unique_ptr<Desktop> desktop = row->connect()) {
                picked_row = row;
                return desktop;
            }
            const std::string absent = row->absent();
            RaiseFailure(FailureKind::EInOutError, "QUINDARVEL_DESKTOP names " +
                                                       std::string(row->title) +
                                                       ", which this session doesn't reach" +
                                                       (absent.empty() ? "" : ": " + absent));
        }
        RaiseFailure(FailureKind::EInOutError,
                     "QUINDARVEL_DESKTOP names no desktop quindarvel works on (" +
                         std::string(forced) + "); it takes " + names);
    }
    for (const DesktopRow* row : kDesktops) {
        if (std::unique_ptr<Desktop> desktop = row->connect()) {
            picked_row = row;
            return desktop;
        }
    }
    RaiseFailure(FailureKind::EInOutError, NoDesktop());
}

// The run's desktop, from its pick to the end of the process.
std::unique_ptr<Desktop> picked;

// The line the next report adds after its text: where in the configuration it lies.
std::string report_detail;

// At exit: the desktop is let go, once. Its held placements were made before, at the
// end of the run (FinishPlacements) or before its report (MessageBoxA).
void EndDesktop() { picked.reset(); }

Desktop& Picked() {
    if (picked == nullptr) {
        picked = Pick();
        std::atexit(EndDesktop);
    }
    return *picked;
}

}  // namespace

namespace WindowSystem {

void EnumWindows(EnumWindowsProc proc, void* context) { Picked().EnumWindows(proc, context); }

std::int32_t GetWindowTextLengthA(WindowHandle window) {
    const std::string& title = Picked().Title(window);
    return static_cast<std::int32_t>(std::min<std::size_t>(title.size(), INT32_MAX - 1));
}

std::int32_t GetWindowTextA(WindowHandle window, char* buf, std::int32_t size) {
    if (size <= 0) return 0;
    const std::string& title = Picked().Title(window);
    const std::size_t copied = std::min(title.size(), static_cast<std::size_t>(size) - 1);
    std::memcpy(buf, title.data(), copied);
    buf[copied] = '\0';
    return static_cast<std::int32_t>(copied);
}

void GetWindowRect(WindowHandle window, WindowRect* rect) { Picked().GetWindowRect(window, rect); }

WindowStates GetWindowStates(WindowHandle window) { return Picked().States(window); }

std::int32_t GetWindowLongA(WindowHandle window, std::int32_t index) {
    if (index != kGwlStyle) return 0;
    return Picked().Style(window);
}

WindowRect RectAfterPlacement(WindowHandle window, const Placement& placement) {
    return Picked().RectAfterPlacement(window, placement);
}

void SetWindowPos(WindowHandle window, WindowHandle, std::int32_t x, std::int32_t y,
                  std::int32_t cx, std::int32_t cy, std::uint32_t) {
    Picked().SetWindowPos(window, {x, y, cx, cy});
}

void MessageBoxA(WindowHandle, const char* text, const char* title, std::uint32_t) {
    // What the entries before the failure did is seen while the box waits; a desktop
    // that stopped answering meanwhile adds nothing to this report, and nothing thrown
    // may keep the report from being shown.
    if (picked != nullptr) {
        try {
            picked->Finish();
        } catch (...) {
        }
    }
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
    for (const DesktopRow* row : kDesktops) {
        if (row->show_box != nullptr && row->show_box(text, title)) break;
    }
}

void FinishPlacements() {
    if (picked != nullptr) picked->Finish();
}

void SetReportDetail(const char* detail) {
    try {
        report_detail = detail;
    } catch (...) {
        report_detail.clear();
    }
}

const char* GetDesktopName() {
    Picked();
    return picked_row->title;
}

ReportPlaces GetReportPlaces() {
    bool box = false;
    for (const DesktopRow* row : kDesktops) {
        box = box || (row->can_show_box != nullptr && row->can_show_box());
    }
    return {false, true, notification::Reachable(), box};
}

}  // namespace WindowSystem
}  // namespace quindarvel
