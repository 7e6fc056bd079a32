// GNOME's row in the table of Linux desktops.
#pragma once

#include "host/linux/desktop_host.h"

namespace quindarvel::gnome {

// There when a Wayland session's bus has org.gnome.Shell; no error box of its own.
extern const DesktopRow kDesktop;

}  // namespace quindarvel::gnome
