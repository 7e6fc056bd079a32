// X11's row: the environment's DISPLAY decides, and the dialog is the error box.
#include "host/linux/x11/x11_desktop.h"

#include <cstdlib>
#include <string>

#include "base/failure.h"
#include "host/linux/x11/x11_display.h"
#include "host/linux/x11/x11_host.h"

namespace quindarvel::x11 {
namespace {

bool DisplayNamed() {
    const char* display = std::getenv("DISPLAY");
    return display != nullptr && *display != '\0';
}

std::unique_ptr<DesktopHost> ConnectIfNamed() {
    if (!DisplayNamed()) return nullptr;
    std::string problem;
    std::unique_ptr<Host> host = Host::Connect(&problem);
    if (host == nullptr) RaiseFailure(FailureKind::EInOutError, problem);
    return host;
}

std::string Absent() { return DisplayNamed() ? "" : "No X display to work on: DISPLAY is not set"; }

// The dialog is the report's own: an X server that doesn't answer, or stops, shows
// nothing and raises nothing, and one that didn't answer earlier isn't asked again.
bool ShowBox(const char* text, const char* title) {
    if (!DisplayNamed() || ServerUnanswered()) return false;
    try {
        std::string problem;
        const std::unique_ptr<Host> host = Host::Connect(&problem);
        if (host == nullptr) return false;
        host->ShowDialog(text, title);
        return true;
    } catch (...) {
        return false;
    }
}

bool CanShowBox() {
    if (!DisplayNamed() || ServerUnanswered()) return false;
    try {
        std::string problem;
        return Host::Connect(&problem) != nullptr;
    } catch (...) {
        return false;
    }
}

}  // namespace

const DesktopRow kDesktop = {"x11", "X11", false, ConnectIfNamed, Absent, ShowBox, CanShowBox};

}  // namespace quindarvel::x11
