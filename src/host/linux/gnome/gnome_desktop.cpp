// GNOME's row: a Wayland session whose bus has GNOME Shell's name.
#include "host/linux/gnome/gnome_desktop.h"

#include <cstdlib>
#include <string>

#include "host/linux/gnome/gnome_host.h"

namespace quindarvel::gnome {
namespace {

std::unique_ptr<DesktopHost> Connect() {
    // GNOME on X11 is reached as any X11 manager is.
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if (wayland == nullptr || *wayland == '\0') return nullptr;
    return Host::Connect();
}

std::string Absent() { return ""; }

}  // namespace

const DesktopRow kDesktop = {"gnome", "GNOME", true, Connect, Absent, nullptr, nullptr};

}  // namespace quindarvel::gnome
