// A desktop that the Linux build can work on, connected: the window half of the seam as
// an object, so that the one binary picks its desktop at the first window operation, as
// a windowing library picks X11 or Wayland. Each operation keeps the contract of its
// namesake in window_operations.h; handles are each desktop's own. The error box is not
// a desktop's operation: it goes to standard error, and to the desktops whose row can
// show it. Each desktop's folder defines its row; desktop_table.h lists the rows.
#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/failure.h"
#include "host/linux/services/session_env.h"
#include "host/seam_types.h"

namespace quindarvel {

// How long a desktop is given to answer one request (or, at the start, to appear).
inline constexpr std::chrono::seconds kPatience{5};

// The report for a desktop that didn't do what it was asked: "<desktop> did not <what>".
[[noreturn]] inline void Unanswered(std::string_view desktop, std::string_view what) {
    RaiseFailure(FailureKind::EInOutError, std::string(desktop) + " did not " + std::string(what));
}

class Desktop {
public:
    Desktop() = default;
    virtual ~Desktop() = default;
    // A desktop holds its connection for the run: never copied.
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;

    virtual void EnumWindows(EnumWindowsProc proc, void* context) = 0;
    // The window's title as bytes (UTF-8 where the desktop says so); empty for a
    // window without one or gone.
    virtual const std::string& Title(WindowHandle window) = 0;
    virtual void GetWindowRect(WindowHandle window, WindowRect* rect) = 0;
    // kWsVisible, kWsMinimize and kWsMaximize as they apply; 0 for a window gone.
    virtual std::int32_t Style(WindowHandle window) = 0;
    // Tiled, full screen and a size it may bound, as the desktop says; nothing for a
    // window gone.
    virtual WindowStates States(WindowHandle window) = 0;
    virtual WindowRect RectAfterPlacement(WindowHandle window, const Placement& placement) = 0;
    virtual void SetWindowPos(WindowHandle window, const Placement& placement) = 0;
    // Makes every placement asked for so far take effect. A desktop may hold placements
    // until then (answering GetWindowRect with the rectangle asked for); it is called
    // before the error box and at the end of the run.
    virtual void Finish() {}
};

// A desktop as the table lists it; each field a desktop's own answer.
struct DesktopRow {
    const char* name;   // as QUINDARVEL_DESKTOP names it ("kwin")
    const char* title;  // as messages name it ("KDE Plasma")
    bool wayland;       // a Wayland compositor, which a Wayland session may run
    // The desktop, connected, when the environment names it and it is there; nullptr
    // when the environment doesn't name it. Raises EInOutError when it is named but
    // doesn't answer as it should.
    std::unique_ptr<Desktop> (*connect)();
    // Why the environment names no such desktop, where there is more to say than that
    // (a variable naming a socket nobody listens on); empty otherwise.
    std::string (*absent)();
    // Shows the error box on this desktop and waits for it to be dismissed; false where
    // it can't be shown. nullptr for a desktop with no box of its own.
    bool (*show_box)(const char* text, const char* title);
    // Whether show_box would show it now.
    bool (*can_show_box)();
};

// The connect of a row whose desktop is a Wayland compositor reached over the session
// bus: outside a Wayland session it is reached, if at all, as any X11 window manager
// is, so the row passes; inside one, Connected::Connect decides.
template <class Connected>
std::unique_ptr<Desktop> ConnectInWaylandSession() {
    if (SessionValue("WAYLAND_DISPLAY") == nullptr) return nullptr;
    return Connected::Connect();
}

// The connect of a row whose compositor is reached through the socket that the
// environment variable Connected::kSocket names: nothing where it names none; where it
// does, Connected::Connect decides.
template <class Connected>
std::unique_ptr<Desktop> ConnectNamedSocket() {
    if (SessionValue(Connected::kSocket) == nullptr) return nullptr;
    return Connected::Connect();
}

// Why such a row found no desktop where its variable names a socket (one since
// restarted, say): the variable is the cause, not the desktop. Empty where it names none.
inline std::string NoSocketThere(const char* variable, const char* desktop) {
    const char* path = SessionValue(variable);
    if (path == nullptr) return "";
    return std::string(variable) + " names no socket that " + desktop + " listens on (" + path +
           ")";
}

// The absent of a row with nothing to say beyond its absence.
inline std::string NothingMissing() { return ""; }

}  // namespace quindarvel
