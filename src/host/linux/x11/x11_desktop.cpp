// X11's object: its connection made when the desktop is picked, and closed, after one
// last round trip, when the run's owner of the desktop ends it; and its row in the table
// of desktops: the environment's DISPLAY decides, and the dialog is the error box.
#include "host/linux/x11/x11_desktop.h"

#include <string>
#include <vector>

#include "base/failure.h"
#include "host/linux/desktop_table.h"
#include "host/linux/services/session_env.h"
#include "host/linux/x11/x11_dialog.h"
#include "host/linux/x11/x11_style.h"

namespace quindarvel::x11 {

std::unique_ptr<X11Desktop> X11Desktop::Connect(std::string* problem) {
    std::unique_ptr<X11Desktop> x11(new X11Desktop());
    if (!Open(x11->display_, problem)) return nullptr;
    return x11;
}

X11Desktop::~X11Desktop() { Close(display_); }

void X11Desktop::EnumWindows(EnumWindowsProc proc, void* context) {
    // A copy: the callback may ask for titles, which may read the stack again.
    const std::vector<xcb_window_t> order = window_stack_.Stack(display_, frames_);
    for (WindowHandle window : order) {
        if (!proc(window, context)) break;
    }
}

void X11Desktop::GetWindowRect(WindowHandle window, WindowRect* rect) {
    frame_placement_.ReadRect(display_, frames_, window, rect);
}

std::int32_t X11Desktop::Style(WindowHandle window) {
    return ReadWindowState(display_, window).style;
}

WindowStates X11Desktop::States(WindowHandle window) {
    return ReadWindowState(display_, window).states;
}

WindowRect X11Desktop::RectAfterPlacement(WindowHandle window, const Placement& placement) {
    if (display_.tiling && States(window).tiled) {
        WindowRect standing{};
        GetWindowRect(window, &standing);
        return standing;
    }
    return frame_placement_.Predict(frames_, window, placement);
}

void X11Desktop::SetWindowPos(WindowHandle window, const Placement& placement) {
    if (display_.tiling && States(window).tiled) return;
    frame_placement_.Place(display_, frames_, window, placement);
}

void X11Desktop::ShowDialog(const char* text, const char* title) {
    x11::ShowDialog(display_, text, title);
}

namespace {

bool DisplayNamed() { return SessionValue("DISPLAY") != nullptr; }

std::unique_ptr<Desktop> ConnectIfNamed() {
    if (!DisplayNamed()) return nullptr;
    std::string problem;
    std::unique_ptr<X11Desktop> x11 = X11Desktop::Connect(&problem);
    if (x11 == nullptr) RaiseFailure(FailureKind::EInOutError, problem);
    return x11;
}

std::string Absent() { return DisplayNamed() ? "" : "No X display to work on: DISPLAY is not set"; }

// The dialog is the report's own: an X server that doesn't answer, or stops, shows
// nothing and raises nothing, and one that didn't answer earlier isn't asked again.
bool ShowBox(const char* text, const char* title) {
    if (!DisplayNamed() || ServerUnanswered()) return false;
    try {
        std::string problem;
        const std::unique_ptr<X11Desktop> x11 = X11Desktop::Connect(&problem);
        if (x11 == nullptr) return false;
        x11->ShowDialog(text, title);
        return true;
    } catch (...) {
        return false;
    }
}

bool CanShowBox() {
    if (!DisplayNamed() || ServerUnanswered()) return false;
    try {
        std::string problem;
        return X11Desktop::Connect(&problem) != nullptr;
    } catch (...) {
        return false;
    }
}

}  // namespace

const DesktopRow kRow = {"x11", "X11", false, ConnectIfNamed, Absent, ShowBox, CanShowBox};

}  // namespace quindarvel::x11
