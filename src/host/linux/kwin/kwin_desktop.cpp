// KWin's row: a Wayland session whose bus has KWin's name.
#include "host/linux/kwin/kwin_desktop.h"

#include <cstdlib>
#include <string>

#include "host/linux/kwin/kwin_host.h"

namespace quindarvel::kwin {
namespace {

std::unique_ptr<DesktopHost> Connect() {
    // KWin on X11 is reached as any X11 manager is.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || *wayland == '\0') return nullptr;
    return Host::Connect();
}

std::string Absent() { return ""; }

}  // namespace

const DesktopRow kDesktop = {"kwin", "KDE Plasma", true, Connect, Absent, nullptr, nullptr};

}  // namespace quindarvel::kwin
