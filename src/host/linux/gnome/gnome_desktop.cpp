// GNOME's row: a Wayland session whose bus has GNOME Shell's name.
#include "host/linux/gnome/gnome_desktop.h"

#include "host/linux/gnome/gnome_host.h"

namespace quindarvel::gnome {

const DesktopRow kDesktop = {"gnome",        "GNOME", true,   ConnectInWaylandSession<Host>,
                             NothingMissing, nullptr, nullptr};

}  // namespace quindarvel::gnome
